#pragma once

#include "InboxCategory.h"
#include "MailAddress.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonTokens;
class JsonWriter;

// One message as the list knows it, without its body.
struct MessageSummary {
    // account id U+0001 folder raw path U+0001 UID, or "pending-…" for a local copy.
    QString id;
    QString accountID;
    QString folderRawPath;
    std::uint32_t uid = 0;
    // Without angle brackets; empty when the message has none.
    QString messageID;
    std::optional<QString> inReplyTo;
    QList<QString> references;
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QList<MailAddress> replyTo;
    QString subject;
    QString preview;
    // Seconds since 1970.
    double date = 0;
    bool seen = false;
    bool flagged = false;
    bool answered = false;
    bool isDraft = false;
    bool hasAttachments = false;
    std::int64_t size = 0;
    InboxCategory category = InboxCategory::primary;
    QList<QString> labelIDs;
    QList<QString> gmailLabels;
    std::optional<QString> listUnsubscribe;
    bool oneClickUnsubscribe = false;
    std::optional<QString> code;
    std::optional<QString> magicLink;
    bool important = false;
    bool pinned = false;
    bool needsReply = false;
    std::optional<double> snoozedUntil;
    std::int64_t trackersBlocked = 0;
    bool isNewSender = false;

    // The conversation key: account id, "|" and the thread root's Message-ID.
    QString threadKey() const;
    // The thread root's Message-ID alone (the id when the message has none): the key within the account.
    const QString &threadRoot() const;

    static std::optional<MessageSummary> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    // The same reading from a parser's events, over a record that holds its defaults; false on anything fromJson refuses.
    static bool fromTokens(JsonTokens &tokens, MessageSummary &record);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const MessageSummary &, const MessageSummary &) = default;
};

// Its members move by plain copy of bytes, so large lists of it grow without moving each element.
Q_DECLARE_TYPEINFO(MessageSummary, Q_RELOCATABLE_TYPE);

size_t qHash(const MessageSummary &summary, size_t seed = 0);
