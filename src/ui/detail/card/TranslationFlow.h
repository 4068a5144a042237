#pragma once

#include "AITranslator.h"
#include "DeviceTranslator.h"
#include "TranslateLanguage.h"

#include <QHash>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class MailStore;
class TranslationPage;

// Translates the text of one message in the page into the user's target language and switches
// between the translation and the untranslated text. Finished translations are kept in the store's
// in-memory cache by message id, so showing one again never translates again. Languages the system
// translates on this computer go there first and to the AI when that fails; the rest go to the AI.
class TranslationFlow : public QObject {
    Q_OBJECT

public:
    using DeviceTranslate = std::function<QCoro::Task<QList<DeviceTranslator::Response>>(
        QList<DeviceTranslator::Request>, std::optional<QString>, QString)>;
    using AITranslate = std::function<QCoro::Task<AITranslator::Result>(
        QStringList, TranslateLanguage, MailStore &, std::function<void(const AITranslator::Result &)>)>;

    TranslationFlow(MailStore &store, TranslationPage &page, DeviceTranslate device, AITranslate ai,
                    QObject *parent = nullptr);

    // The page's Translate button (`toggle`: switches between translation and untranslated text) or a
    // language just chosen (shows the translation). The target is the setting read now.
    QCoro::Task<void> start(QString messageID, bool toggle);
    // A language chosen in the page's menu: saved as the target, then translated into.
    QCoro::Task<void> pickLanguage(QString messageID, QString code);

    // The translator on this computer; the snapshot mode stages one that knows the sample mail.
    void setDeviceTranslator(DeviceTranslate device) { m_device = std::move(device); }

    // The message whose on-device translation runs, and its target.
    const std::optional<QString> &translatingID() const { return m_translatingID; }

private:
    QCoro::Task<void> begin(QString messageID, TranslateLanguage target);
    QCoro::Task<void> runOnDevice(std::optional<QString> source);
    QCoro::Task<void> translateWithAI(QString messageID, TranslateLanguage target, std::optional<QString> fallbackFrom);
    // The message's text pieces; with none, its Translate button returns to normal.
    QCoro::Task<QStringList> piecesToTranslate(QString messageID);
    std::optional<QString> detectedLanguage(const QString &messageID) const;
    void writeEntry(const QString &messageID, const TranslateLanguage &target, QList<std::optional<QString>> texts);
    void setShowOriginal(const QString &messageID, bool original);
    void removeEntry(const QString &messageID);

    MailStore &m_store;
    TranslationPage &m_page;
    DeviceTranslate m_device;
    AITranslate m_ai;
    std::optional<QString> m_translatingID;
    std::optional<TranslateLanguage> m_translatingLang;
    // Message id to the target code of the translation under way for it.
    QHash<QString, QString> m_running;
};
