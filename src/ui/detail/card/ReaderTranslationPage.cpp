/*
 * Adapts the reader controller's callback-style calls to the coroutines the translation flow
 * awaits: each async method wraps one controller call in a named Answer awaiter, suspends until
 * the controller invokes the callback, and returns the value it carried, while the two setters
 * pass straight through.
 */
#include "ReaderTranslationPage.h"

#include "ReaderController.h"

#include <coroutine>
#include <functional>

namespace {

// Awaits a call that answers through a callback. Await it by name: g++ 12 copies awaiters given as
// temporaries, and the callback must reach the copy that is suspended.
template <typename T>
struct Answer {
    std::function<void(std::function<void(T)>)> call;
    T value{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The callback holds the awaiter's address, so the awaiter must live through the
        // suspension; the callback stores the answer and resumes the coroutine from wherever the
        // controller calls it.
        call([this, handle](T answer) {
            value = std::move(answer);
            handle.resume();
        });
    }
    T await_resume() { return std::move(value); }
};

} // namespace

QCoro::Task<bool> ReaderTranslationPage::hasTranslation(QString messageID)
{
    Answer<bool> answer{[this, messageID](std::function<void(bool)> done) {
        m_reader.hasTranslation(messageID, std::move(done));
    }};
    const bool has = co_await answer;
    co_return has;
}

QCoro::Task<QStringList> ReaderTranslationPage::collectTexts(QString messageID)
{
    Answer<QStringList> answer{[this, messageID](std::function<void(QStringList)> done) {
        m_reader.collectTexts(messageID, std::move(done));
    }};
    QStringList texts = co_await answer;
    co_return texts;
}

QCoro::Task<void> ReaderTranslationPage::applyTranslation(QString messageID, QList<std::optional<QString>> texts)
{
    Answer<bool> answer{[this, messageID, texts](std::function<void(bool)> done) {
        // The controller's completion carries no value; true only marks that it finished.
        m_reader.applyTranslation(messageID, texts, [done = std::move(done)] { done(true); });
    }};
    co_await answer;
}

void ReaderTranslationPage::setTranslating(const QString &messageID, bool translating)
{
    m_reader.setTranslating(messageID, translating);
}

void ReaderTranslationPage::setTranslated(const QString &messageID, bool original, const QString &language)
{
    m_reader.setTranslated(messageID, original, language);
}
