/*
 * Fixtures for the reading card's tests. CardStore gives each test a sample MailStore in a fresh
 * temporary folder, and FakePage stands in for the reader page, keeping the translation flow's
 * calls in plain public fields that tests can read.
 */
#include "CardFixture.h"

#include <QRandomGenerator>
#include <QtTest>

// m_dir is declared before m_store, so the folder exists before the store opens it and outlives it
// on destruction; the random suffix gives each store a fresh root.
CardStore::CardStore()
    : m_store(std::make_unique<MailStore>(m_dir.path() + u"/root-"_qs
                                          + QString::number(QRandomGenerator::global()->generate())))
{
}

MessageSummary CardStore::message(const QString &prefix) const
{
    for (const MessageSummary &message : m_store->messages()) {
        if (message.subject.startsWith(prefix))
            return message;
    }
    // qFatal ends the whole test process, not only the current test function.
    qFatal("no sample message starting with %s", qPrintable(prefix));
}

void CardStore::setSeen(const QString &id, bool seen)
{
    MessageSummary message = m_store->messages().value(id);
    message.seen = seen;
    m_store->setMessage(message);
}

QCoro::Task<bool> FakePage::hasTranslation(QString)
{
    co_return std::any_of(applied.cbegin(), applied.cend(), [](const auto &t) { return t.has_value(); });
}

QCoro::Task<QStringList> FakePage::collectTexts(QString)
{
    QStringList copy = pieces;
    co_return copy;
}

QCoro::Task<void> FakePage::applyTranslation(QString, QList<std::optional<QString>> texts)
{
    applied = texts;
    showsOriginal = false;
    co_return;
}

void FakePage::setTranslating(const QString &, bool translating) { busy = translating; }

// Going back to the original clears the label but leaves busy and the applied translations alone.
void FakePage::setTranslated(const QString &, bool original, const QString &language)
{
    showsOriginal = original;
    if (!original) {
        label = language;
        busy = false;
    } else {
        label.clear();
    }
}

void FakePage::redraw()
{
    applied.clear();
    showsOriginal = true;
    label.clear();
}

QStringList FakePage::visible() const
{
    QStringList out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // With pieces {"a","b","c"}, applied {"A", nullopt} and the translation showing, the
        // result is {"A","b","c"}: a missing or empty slot falls back to the original.
        const bool translated = !showsOriginal && i < applied.size() && applied.at(i);
        out << (translated ? *applied.at(i) : pieces.at(i));
    }
    return out;
}
