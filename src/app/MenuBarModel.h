#pragma once

#include "AppCommands.h"
#include "LabelPrompt.h"
#include "MessageExport.h"
#include "SignInCode.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class MailStore;
struct MessageSummary;

// What the menu-bar extra's popup shows and does: the unread count of All Inboxes, the newest sign-in
// codes, the newest mail of the primary inbox tab, and the three commands. Rows are worked out from the
// store whenever they are read; `copied` is the only state of its own.
class MenuBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu-bar extra")
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)
    Q_PROPERTY(QString unreadText READ unreadText NOTIFY changed)
    // [{id, sender, when, trailing, copied}] in the store's order.
    Q_PROPERTY(QVariantList codes READ codeRows NOTIFY changed)
    // [{id, name, email, subject, date, unread}], newest first.
    Q_PROPERTY(QVariantList latest READ mailRows NOTIFY changed)
    Q_PROPERTY(QString copied READ copied NOTIFY changed)

public:
    static constexpr int maxCodes = 5;
    static constexpr int maxLatest = 5;

    // What the popup asks of the application; tests record them instead.
    struct Services {
        // Makes the main window when it was closed, shows and raises it.
        std::function<void()> openMainWindow;
        // Replaces the clipboard's content with the text.
        std::function<void(const QString &)> copy;
        std::function<void(const QUrl &)> openUrl;
        // The application's normal quit path.
        std::function<void()> quit;
        // Seconds since 1970.
        std::function<double()> now;
    };

    struct CodeRow {
        QString id;
        QString sender;
        QString when;
        // "Copied", the code, or "Open link".
        QString trailing;
        bool copied = false;
    };
    struct MailRow {
        QString id;
        QString name;
        QString email;
        QString subject;
        QString date;
        bool unread = false;
    };

    MenuBarModel(MailStore &store, Services services, QObject *parent = nullptr);
    ~MenuBarModel() override;

    // The first `maxCodes` entries, in the store's order (newest first).
    static QList<SignInCode> codeList(const QList<SignInCode> &codes);
    // Every message in an inbox folder under the primary tab, of any account, newest first (equal dates
    // in the store's fixed order), at most `maxLatest`.
    static QList<const MessageSummary *> latest(const MailStore &store);
    // The link a code entry without a code opens: a web address, else none.
    static std::optional<QUrl> openableLink(const SignInCode &entry);

    QList<CodeRow> codes() const;
    QList<MailRow> mails() const;

    int unreadCount() const;
    QString unreadText() const;
    QVariantList codeRows() const;
    QVariantList mailRows() const;
    QString copied() const { return m_copied.value_or(QString()); }

    // A code row's click: copies its code, else opens its link; an unknown id does nothing.
    Q_INVOKABLE void activateCode(const QString &id);
    // A mail row's click: shows the message in the main window, which opens even when the message is gone.
    Q_INVOKABLE void openMessage(const QString &id);
    Q_INVOKABLE void openMainWindow();
    Q_INVOKABLE void checkMail();
    Q_INVOKABLE void quit();

signals:
    void changed();

private:
    MailStore &m_store;
    Services m_services;
    // The command table wants the prompts of its Label… and Save as EML… commands; the popup offers
    // neither, so these stay unasked.
    LabelPrompt m_labelPrompt;
    MessageExport m_export;
    AppCommands m_commands;
    std::optional<QString> m_copied;
};
