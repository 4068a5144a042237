#pragma once

#include "MailStore.h"
#include "TranslationPage.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A store holding the sample mailbox in a private folder, for the reading card's tests.
class CardStore {
public:
    CardStore();

    MailStore &store() { return *m_store; }
    // The first sample message whose subject starts with `prefix`; the test fails without one.
    MessageSummary message(const QString &prefix) const;
    // A message made unread or read in place.
    void setSeen(const QString &id, bool seen);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MailStore> m_store;
};

// A reader page as the translation flow sees it: its text pieces, what was put in their place,
// whether the translation or the untranslated text shows, and the Translate button's state.
class FakePage final : public TranslationPage {
public:
    QStringList pieces;
    // What the page shows in place of each piece, after the last applyTranslation.
    QList<std::optional<QString>> applied;
    bool showsOriginal = true;
    bool busy = false;
    QString label;

    // Translations stay in the page while it shows the untranslated text, until it is drawn again.
    QCoro::Task<bool> hasTranslation(QString messageID) override;
    QCoro::Task<QStringList> collectTexts(QString messageID) override;
    QCoro::Task<void> applyTranslation(QString messageID, QList<std::optional<QString>> texts) override;
    void setTranslating(const QString &messageID, bool translating) override;
    void setTranslated(const QString &messageID, bool original, const QString &language) override;

    // The page is built again: every piece is untranslated.
    void redraw();
    // The pieces the reader sees: each translated one while the translation shows, else the originals.
    QStringList visible() const;
};
