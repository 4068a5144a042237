/*
 * Implements the translation flow's page over a ReaderController, forwarding every page operation
 * to it; the controller is held by reference, so it must outlive this page.
 */
#pragma once

#include "TranslationPage.h"

class ReaderController;

// The translation flow's page: the reader's page, reached through the card's reader controller.
class ReaderTranslationPage final : public TranslationPage {
public:
    explicit ReaderTranslationPage(ReaderController &reader) : m_reader(reader) {}

    QCoro::Task<bool> hasTranslation(QString messageID) override;
    QCoro::Task<QStringList> collectTexts(QString messageID) override;
    QCoro::Task<void> applyTranslation(QString messageID, QList<std::optional<QString>> texts) override;
    void setTranslating(const QString &messageID, bool translating) override;
    void setTranslated(const QString &messageID, bool original, const QString &language) override;

private:
    // Borrowed, never deleted here.
    ReaderController &m_reader;
};
