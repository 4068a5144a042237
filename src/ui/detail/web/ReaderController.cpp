/*
 * Builds each page call as a script for the page's FC object and runs it through the held runner,
 * after mapping a message id to its page token. When there is no page or no token, the call sends
 * nothing, yet every callback still runs with false, an empty list or no argument. Calls that wait
 * for an answer check its type before trusting it. The script builders are static, so the exact
 * strings can be built without a page.
 */
#include "ReaderController.h"

#include "ReaderPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace {

// Compact JSON keeps the array on one line, e.g. ["Hola",null] for one text and one absent entry.
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A single-quoted script string. Tokens are the page builder's own, but the language name is a text:
// a quote, a backslash or a line break in it must not end the string early.
QString quoted(const QString &text)
{
    return u'\'' + ReaderPage::scriptString(text) + u'\'';
}

} // namespace

// A linear search by value. With duplicate ids, the first match in the hash's unspecified
// iteration order wins.
std::optional<QString> ReaderController::token(const QString &messageID) const
{
    for (auto entry = tokens.cbegin(); entry != tokens.cend(); ++entry)
        if (entry.value() == messageID)
            return entry.key();
    return std::nullopt;
}

void ReaderController::toggleDarkLook(const QString &messageID)
{
    // remove reports whether the id was present, so one call flips membership: an absent id is
    // inserted and a present one removed.
    if (!darkLook.remove(messageID))
        darkLook.insert(messageID);
}

std::optional<QString> ReaderController::target(const QString &messageID) const
{
    // An empty runner means no page is shown, so the token is not looked up.
    if (!run)
        return std::nullopt;
    return token(messageID);
}

void ReaderController::hasTranslation(const QString &messageID, std::function<void(bool)> done) const
{
    const auto on = target(messageID);
    if (!on) {
        done(false);
        return;
    }
    run(hasScript(*on), [done](const QVariant &answer) {
        // Only a real boolean counts. An invalid answer from a failed script, or any other truthy
        // value, gives false.
        done(answer.typeId() == QMetaType::Bool && answer.toBool());
    });
}

void ReaderController::collectTexts(const QString &messageID, std::function<void(QStringList)> done) const
{
    const auto on = target(messageID);
    if (!on) {
        done({});
        return;
    }
    run(collectScript(*on), [done](const QVariant &answer) {
        QStringList texts;
        // A non-list answer falls through to an empty result. A list with any non-string piece
        // answers empty at once, so a partial list is never handed on.
        if (answer.typeId() == QMetaType::QVariantList) {
            for (const QVariant &piece : answer.toList()) {
                if (piece.typeId() != QMetaType::QString) {
                    done({});
                    return;
                }
                texts.append(piece.toString());
            }
        }
        done(texts);
    });
}

void ReaderController::applyTranslation(const QString &messageID, const QList<std::optional<QString>> &texts,
                                        std::function<void()> done) const
{
    const auto on = target(messageID);
    if (!on) {
        done();
        return;
    }
    // done waits for the page's answer but ignores what it is.
    run(applyScript(*on, texts), [done](const QVariant &) { done(); });
}

void ReaderController::setTranslating(const QString &messageID, bool translating) const
{
    if (const auto on = target(messageID))
        run(translatingScript(*on, translating), {});
}

void ReaderController::setTranslated(const QString &messageID, bool original, const QString &language) const
{
    if (const auto on = target(messageID))
        run(translatedScript(*on, original, language), {});
}

void ReaderController::showLanguage(const QString &name, const QString &flag) const
{
    if (run)
        run(languageScript(name, flag), {});
}

QString ReaderController::hasScript(const QString &token)
{
    return u"FC.has("_qs + quoted(token) + u')';
}

QString ReaderController::collectScript(const QString &token)
{
    return u"FC.collect("_qs + quoted(token) + u')';
}

QString ReaderController::applyScript(const QString &token, const QList<std::optional<QString>> &texts)
{
    QJsonArray list;
    for (const std::optional<QString> &text : texts)
        list.append(text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null));
    return u"FC.apply("_qs + quoted(token) + u", "_qs + compact(list) + u')';
}

QString ReaderController::translatingScript(const QString &token, bool translating)
{
    return u"FC.translating("_qs + quoted(token) + (translating ? u", true)"_qs : u", false)"_qs);
}

QString ReaderController::translatedScript(const QString &token, bool original, const QString &language)
{
    // Restoring needs no language, so the language is not sent.
    if (original)
        return u"FC.restore("_qs + quoted(token) + u')';
    return u"FC.translated("_qs + quoted(token) + u", "_qs + quoted(language) + u')';
}

QString ReaderController::languageScript(const QString &name, const QString &flag)
{
    // The two strings as JSON writes them, without the array's brackets.
    return u"FC.setLang("_qs + compact(QJsonArray{name, flag}).mid(1).chopped(1) + u')';
}
