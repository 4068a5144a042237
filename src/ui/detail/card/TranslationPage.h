#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// What the translation flow reads from and writes into the page that shows a message. Every call
// names the message by id; for a message the page does not show, calls do nothing and the asking
// ones answer false or an empty list.
class TranslationPage {
public:
    virtual ~TranslationPage() = default;
    // Whether translations applied to the message are still in the page.
    virtual QCoro::Task<bool> hasTranslation(QString messageID) = 0;
    // The message's text pieces in page order.
    virtual QCoro::Task<QStringList> collectTexts(QString messageID) = 0;
    // Puts each present entry in place of the piece at its position.
    virtual QCoro::Task<void> applyTranslation(QString messageID, QList<std::optional<QString>> texts) = 0;
    // The message's Translate button shows its busy state, or not.
    virtual void setTranslating(const QString &messageID, bool translating) = 0;
    // `original`: the untranslated pieces; else the translated ones, labelled with `language`.
    virtual void setTranslated(const QString &messageID, bool original, const QString &language) = 0;
};
