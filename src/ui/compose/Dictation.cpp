/*
 * Drives the speech recogniser for the shared dictation. press starts or stops it; start asks
 * permission; begin picks a locale and starts listening. Its listener's audio, result and error
 * reports are marshalled to the main thread. finish ends the run and hands the trimmed words to
 * the stored destination. m_run numbers the runs, so reports and delayed finishes of an older run
 * are ignored once a newer begins or listening drops. The setters emit only on change.
 */
#include "Dictation.h"

#include "ComposerEditor.h"
#include "ComposerModel.h"
#include "ComposerSession.h"
#include "MailStore.h"
#include "NoSpeechRecognizer.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QTimer>

#include <cmath>

namespace {

const QString micOff = QStringLiteral("mic-off-01");

// Runs `work` on the main thread while `dictation` lives: the recogniser reports from any thread.
void onMain(const QPointer<Dictation> &dictation, std::function<void(Dictation &)> work)
{
    // Posted to the application object with a weak pointer checked when it runs, so a report after
    // the Dictation is destroyed does nothing. Queued, so the work runs later even when reported
    // from the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [dictation, work = std::move(work)] {
            if (dictation)
                work(*dictation);
        },
        Qt::QueuedConnection);
}

QString trimmedOfBlanks(const QString &text)
{
    // Only spaces and tabs count, unlike QString::trimmed: " \thi \n" gives "hi \n", the newline
    // kept and the space before it too.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

Dictation::Dictation(std::shared_ptr<SpeechRecognizer> recognizer, QObject *parent)
    : QObject(parent), m_recognizer(std::move(recognizer))
{
}

Dictation::~Dictation()
{
    if (m_listening)
        m_recognizer->cancel();
}

Dictation &Dictation::shared()
{
    // Created on first call and never deleted, it starts with NoSpeechRecognizer until
    // setRecognizer replaces it.
    static Dictation *instance = new Dictation(std::make_shared<NoSpeechRecognizer>());
    return *instance;
}

Dictation *Dictation::create(QQmlEngine *, QJSEngine *)
{
    Dictation *instance = &shared();
    // Keeps a QML engine from deleting the shared object it did not create.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Dictation::setRecognizer(std::shared_ptr<SpeechRecognizer> recognizer)
{
    // Finishing before the swap cancels the recogniser that was running and still delivers its
    // words.
    finish();
    m_recognizer = std::move(recognizer);
}

float Dictation::loudness(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    // Squares are summed in double. E.g. {0.5, -0.5}: sum 0.5, mean 0.25, root 0.5.
    double sum = 0;
    for (const float sample : samples)
        sum += double(sample) * sample;
    return float(std::sqrt(sum / double(samples.size())));
}

void Dictation::start(MailStore *toasts, std::function<void(const QString &)> onText)
{
    m_toasts = toasts;
    // Replaced even while a dictation runs; begin then keeps that run, so its words go to the
    // newest caller.
    m_onText = std::move(onText);
    // The answer may come on any thread, hence onMain; a denial toasts for 5 seconds.
    m_recognizer->requestPermission([self = QPointer<Dictation>(this)](bool granted) {
        onMain(self, [granted](Dictation &dictation) {
            if (granted)
                dictation.begin();
            else
                dictation.toast(QStringLiteral("Allow Speech Recognition for Wrenfield in your system's privacy settings."), 5);
        });
    });
}

void Dictation::begin()
{
    // A press while a dictation already runs (two answers of permission in a row) keeps that one.
    if (m_listening)
        return;
    QLocale locale = m_locale;
    SpeechRecognizer::Support support = m_recognizer->support(locale);
    // Only "none" tries en-US; any other answer short of available for the chosen locale is
    // reported without a fallback.
    if (support == SpeechRecognizer::Support::none) {
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
        support = m_recognizer->support(locale);
    }
    if (support != SpeechRecognizer::Support::available) {
        toast(QStringLiteral("Dictation isn't available right now."), 4);
        return;
    }
    // Counted before the recogniser starts; a failed start uses up a number without listening.
    const quint64 run = ++m_run;
    const QPointer<Dictation> self(this);
    // Each report checks it still belongs to the running dictation.
    const auto current = [run](Dictation &dictation) { return dictation.m_run == run && dictation.m_listening; };
    SpeechRecognizer::Listener listener;
    listener.audio = [self, current](std::span<const float> samples) {
        // Scaled by 12 and capped at 1: an RMS of 0.05 gives 0.6, and anything from about 0.083 up
        // gives 1.
        const double level = std::min(double(loudness(samples)) * 12, 1.0);
        onMain(self, [current, level](Dictation &dictation) {
            if (current(dictation))
                dictation.setLevel(level);
        });
    };
    listener.result = [self, current](const QString &text, bool final) {
        onMain(self, [current, text, final](Dictation &dictation) {
            if (!current(dictation))
                return;
            // Each result replaces the words so far rather than adding to them; a final one ends
            // the run with that text.
            dictation.setPartial(text);
            if (final)
                dictation.finish();
        });
    };
    listener.error = [self, current] {
        onMain(self, [current](Dictation &dictation) {
            if (current(dictation))
                dictation.finish();
        });
    };
    if (const std::optional<QString> failure = m_recognizer->start(locale, std::move(listener))) {
        toast(QStringLiteral("The microphone couldn't start: ") + *failure, 4);
        return;
    }
    // Cleared before listening shows, so the button never shows the previous run's words.
    setPartial(QString());
    setListening(true);
}

void Dictation::stop()
{
    if (!m_listening)
        return;
    m_recognizer->endAudio();
    // The recogniser may still deliver its final result meanwhile, which finishes at once.
    QTimer::singleShot(600, this, [this, run = m_run] {
        if (m_run == run)
            finish();
    });
}

void Dictation::finish()
{
    if (!m_listening)
        return;
    // Listening drops first, so reports queued or caused by the cancel fail their current() check.
    setListening(false);
    m_recognizer->cancel();
    const QString text = trimmedOfBlanks(m_partial);
    setPartial(QString());
    setLevel(0);
    // Blank-only text calls nothing.
    if (!text.isEmpty() && m_onText)
        m_onText(text);
}

void Dictation::press(ComposerEditor *editor)
{
    if (m_listening) {
        stop();
        return;
    }
    // Without an editor or model, start still runs; with no store its toasts show nowhere.
    ComposerSession *session = editor ? editor->session() : nullptr;
    const std::shared_ptr<ComposerModel> model = session ? session->model() : nullptr;
    start(model ? &model->store() : nullptr, [target = QPointer<ComposerEditor>(editor)](const QString &text) {
        // A window closed meanwhile drops the words.
        if (target)
            target->insertText(text + u' ');
    });
}

void Dictation::toast(const QString &message, double seconds)
{
    // With no store, or one destroyed meanwhile, the message is dropped.
    if (m_toasts)
        m_toasts->showToast(message, micOff, std::nullopt, seconds);
}

void Dictation::setListening(bool listening)
{
    if (m_listening == listening)
        return;
    m_listening = listening;
    emit listeningChanged();
}

void Dictation::setPartial(const QString &partial)
{
    if (m_partial == partial)
        return;
    m_partial = partial;
    emit partialChanged();
}

void Dictation::setLevel(double level)
{
    if (m_level == level)
        return;
    m_level = level;
    emit levelChanged();
}
