#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QVariant;

// The one way the detail card and its translation flow reach the reader page, and the reader hands the
// user's requests back. The page knows each message only by its token ("m0", "m1", …); every call is a
// call of the page's script object FC in the top frame. Without the page, or for a message the page does
// not show, a call runs nothing: the asking ones answer false or an empty list. Not observable: changing
// a field redraws nothing by itself.
class ReaderController
{
public:
    // Runs a script in the top frame of the reader's page and hands the answer to `done` (which may be
    // empty); an invalid answer when the script failed or the page is gone. The reader sets it when it
    // makes its view and holds the view weakly in it, so that a controller never keeps a closed reader alive.
    using Runner = std::function<void(const QString &script, std::function<void(const QVariant &)> done)>;
    Runner run;
    // Token to message id for the page on screen; replaced whenever the reader loads a new page.
    QHash<QString, QString> tokens;
    // Messages whose remote pictures the user allowed in this card; only grows, and outlives rebuilds.
    QSet<QString> allowImages;
    // Messages shown with the dark look.
    QSet<QString> darkLook;

    // The page's Translate button: switches between the translation and the untranslated text.
    std::function<void(const QString &messageID)> onTranslate;
    // A page just drawn shows the message translated: the cached translation, or a new one. Never switches
    // an already translated page back, so a second call for the same page changes nothing.
    std::function<void(const QString &messageID)> onShowTranslation;
    std::function<void(const QString &messageID, const QString &languageCode)> onPickLanguage;
    // Forget the last page key and draw the page again now.
    std::function<void()> reload;
    // Put the current sender pictures into the open page.
    std::function<void()> refreshAvatars;

    std::optional<QString> token(const QString &messageID) const;
    void toggleDarkLook(const QString &messageID);

    // Whether translations applied to the message are still in the page (only the boolean true counts).
    void hasTranslation(const QString &messageID, std::function<void(bool)> done) const;
    // The text pieces of the message's mail frame (at most 600); empty on any failure.
    void collectTexts(const QString &messageID, std::function<void(QStringList)> done) const;
    // Puts each present entry in place of the piece at its position; `done` runs once the page has.
    void applyTranslation(const QString &messageID, const QList<std::optional<QString>> &texts,
                          std::function<void()> done) const;
    void setTranslating(const QString &messageID, bool translating) const;
    // `original` switches back to the untranslated text; otherwise shows "Translated to " + language.
    void setTranslated(const QString &messageID, bool original, const QString &language) const;
    // Writes the name and flag into every language pill of the page.
    void showLanguage(const QString &name, const QString &flag) const;

    // The scripts the calls run, for a token already looked up.
    static QString hasScript(const QString &token);
    static QString collectScript(const QString &token);
    static QString applyScript(const QString &token, const QList<std::optional<QString>> &texts);
    static QString translatingScript(const QString &token, bool translating);
    static QString translatedScript(const QString &token, bool original, const QString &language);
    static QString languageScript(const QString &name, const QString &flag);

private:
    // The message's token when there is a page to run a call on; nothing when either is missing.
    std::optional<QString> target(const QString &messageID) const;
};
