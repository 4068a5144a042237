#pragma once

#include "SettingsPaneController.h"

#include "Account.h"
#include "FolderRole.h"

#include <QUrl>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

// The account editor's rules: a working copy of one account that every field edits, and Save, which
// writes a new password to the keychain first and only then puts the whole copy in place of the
// stored account. Nothing reaches the store before Save; closing without it drops the copy.
class AccountEditorController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // The account the copy is taken from, when the editor is made.
    Q_PROPERTY(QString accountID READ accountID WRITE setAccountID NOTIFY edited)
    Q_PROPERTY(QString title READ title NOTIFY edited)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY edited)
    Q_PROPERTY(QString senderName READ senderName WRITE setSenderName NOTIFY edited)
    Q_PROPERTY(QString aliases READ aliases WRITE setAliases NOTIFY edited)
    Q_PROPERTY(bool inAllInboxes READ inAllInboxes WRITE setInAllInboxes NOTIFY edited)
    // "" for the default signature.
    Q_PROPERTY(QString signature READ signature WRITE setSignature NOTIFY edited)
    // "" followed by every signature id in the store's order.
    Q_PROPERTY(QVariantList signatureChoices READ signatureChoices NOTIFY changed)
    // [{role, title, choices, selection}] for Sent, Drafts, Archive, Spam and Trash.
    Q_PROPERTY(QVariantList roles READ roles NOTIFY edited)
    Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY edited)
    Q_PROPERTY(int imapPort READ imapPort WRITE setImapPort NOTIFY edited)
    Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY edited)
    Q_PROPERTY(int smtpPort READ smtpPort WRITE setSmtpPort NOTIFY edited)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY edited)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY edited)
    // An OAuth account: hosts read-only, no password field, and this line in its place.
    Q_PROPERTY(bool oauth READ oauth NOTIFY edited)
    Q_PROPERTY(QString oauthLine READ oauthLine NOTIFY edited)
    // The picture shown, round, as a data URL; empty for the person symbol.
    Q_PROPERTY(QString photo READ photo NOTIFY edited)
    // Set while the shown picture is the login picture.
    Q_PROPERTY(QString photoTip READ photoTip NOTIFY edited)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY edited)
    Q_PROPERTY(QString error READ error NOTIFY edited)
    // A keychain write is running: Save waits for it.
    Q_PROPERTY(bool saving READ saving NOTIFY edited)

public:
    static constexpr std::array<FolderRole, 5> editedRoles{FolderRole::sent, FolderRole::drafts, FolderRole::archive,
                                                           FolderRole::spam, FolderRole::trash};
    static constexpr int photoSide = 76;

    using SettingsPaneController::SettingsPaneController;
    ~AccountEditorController() override;

    // Each address as "Name <address>", or the bare address without a name, joined with ", ".
    static QString aliasText(const QList<MailAddress> &aliases);
    // The first signature of that id's name; "Default" for none or an unknown id.
    Q_INVOKABLE QString signatureTitle(const QString &id) const;
    // "None" for the empty choice, a folder's display path, else the raw path itself.
    Q_INVOKABLE QString folderTitle(const QString &rawPath) const;
    // The picture data as a circle filling a square of `side` pixels, as a data URL; empty when the
    // data is no picture.
    static QString roundPicture(const QByteArray &data, int side);

    QString accountID() const { return m_wanted; }
    void setAccountID(const QString &id);
    QString title() const;
    QString name() const { return value(&Account::name); }
    void setName(const QString &text) { edit([&](Account &a) { a.name = text; }); }
    QString senderName() const { return value(&Account::senderName); }
    void setSenderName(const QString &text) { edit([&](Account &a) { a.senderName = text; }); }
    QString aliases() const { return m_aliases; }
    void setAliases(const QString &text);
    bool inAllInboxes() const { return m_copy && m_copy->inAllInboxes; }
    void setInAllInboxes(bool on) { edit([&](Account &a) { a.inAllInboxes = on; }); }
    QString signature() const { return m_copy ? m_copy->signatureID.value_or(QString()) : QString(); }
    void setSignature(const QString &id);
    QVariantList signatureChoices() const;
    QVariantList roles() const;
    Q_INVOKABLE void setRole(const QString &role, const QString &rawPath);
    QString imapHost() const { return m_copy ? m_copy->imap.host : QString(); }
    void setImapHost(const QString &host);
    int imapPort() const { return m_copy ? int(m_copy->imap.port) : 0; }
    void setImapPort(int port);
    QString smtpHost() const { return m_copy ? m_copy->smtp.host : QString(); }
    void setSmtpHost(const QString &host);
    int smtpPort() const { return m_copy ? int(m_copy->smtp.port) : 0; }
    void setSmtpPort(int port);
    QString username() const { return value(&Account::username); }
    void setUsername(const QString &text) { edit([&](Account &a) { a.username = text; }); }
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool oauth() const { return m_copy && m_copy->auth == AuthKind::oauth2; }
    QString oauthLine() const;
    QString photo() const;
    QString photoTip() const;
    bool hasPhoto() const { return m_copy && m_copy->profilePhoto; }
    QString error() const { return m_error; }
    bool saving() const { return m_saving; }

    // The file the user picked, made into the copy's picture; a file that is no picture says so.
    Q_INVOKABLE void choosePhoto(const QUrl &file);
    Q_INVOKABLE void removePhoto();
    Q_INVOKABLE void save();

    // Only a port a connection can use: 1 to 65535.
    static bool validPort(int port) { return port >= 1 && port <= 65535; }

signals:
    void edited();
    // Save is done (or found nothing to store into): the editor goes.
    void finished();

protected:
    bool reads(MailStore::Property property) const override;
    void attached() override;

private:
    QString value(QString Account::*field) const { return m_copy ? (*m_copy).*field : QString(); }
    void edit(const std::function<void(Account &)> &change);
    // The picture shown: the copy's own, else the login picture; none when neither decodes.
    std::optional<QByteArray> shownPhoto(bool *login = nullptr) const;
    static QCoro::Task<> write(QPointer<AccountEditorController> self, QPointer<MailStore> target, Account copy,
                               std::optional<QString> password);
    void fail(const QString &sentence);

    QString m_wanted;
    std::optional<Account> m_copy;
    QString m_aliases;
    QString m_password;
    QString m_error;
    bool m_saving = false;
    std::optional<QCoro::Task<>> m_task;
};
