#pragma once

#include "AuthKind.h"
#include "MailAddress.h"
#include "ProviderKind.h"
#include "ServerConfig.h"
#include "Timestamp.h"
#include "Uuid.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// One mail account as the user set it up. Its password or token lives in the keychain under `id`.
struct Account {
    QString id = Uuid::make();
    QString name;
    QString email;
    QString senderName;
    ProviderKind provider = ProviderKind::imap;
    ServerConfig imap;
    // As stored; sending goes through `smtpServer()`.
    ServerConfig smtp;
    QString username;
    AuthKind auth = AuthKind::password;
    bool isDemo = false;
    bool inAllInboxes = true;
    QList<MailAddress> aliases;
    std::optional<QByteArray> profilePhoto;
    std::optional<QString> signatureID;
    std::int64_t colorIndex = 0;
    // FolderRole raw value -> raw path of the folder playing that role.
    QMap<QString, QString> roleOverrides;
    // Seconds since 1970.
    double createdAt = Timestamp::now();

    // The sender identity: `senderName` and `email`, both trimmed.
    MailAddress address() const;
    ServerConfig smtpServer() const;
    QString smtpUsername() const;

    static std::optional<Account> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const Account &, const Account &) = default;
};

size_t qHash(const Account &account, size_t seed = 0);
