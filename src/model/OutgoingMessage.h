#pragma once

#include "Attachment.h"
#include "EnumCases.h"
#include "MailAddress.h"
#include "Uuid.h"

#include <QList>
#include <QString>

#include <rapidjson/fwd.h>

#include <cstdint>
#include <optional>

class JsonWriter;

// An outbox entry: a message sent or scheduled that has not left yet.
struct OutgoingMessage {
    // How far the last submission got, recorded on disk before the dialogue goes on: the server may
    // hold the message from the moment the end of its data went out until it answers.
    enum class Submission { possiblyAccepted, accepted };

    QString id = Uuid::make();
    QString accountID;
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString subject;
    QString html;
    QString text;
    // Each with `localPath` naming its staged copy.
    QList<Attachment> attachments;
    std::optional<QString> inReplyTo;
    QList<QString> references;
    // Seconds since 1970.
    double sendAt = 0;
    // The server draft this message continues; removed once it is sent.
    std::optional<std::uint32_t> draftUID;
    // The UIDVALIDITY of the Drafts folder when the message was queued: a recreated folder gives
    // `draftUID` to another message, which must then be left alone.
    std::optional<std::uint32_t> draftUIDValidity;
    // `MessageSummary.id` of the message answered; marked answered after sending.
    std::optional<QString> replyToMessageID;
    std::optional<double> remindIfNoReplyBy;
    // Absent: scheduled when `sendAt` lies beyond the undo-send delay plus one second.
    std::optional<bool> isScheduled;
    // Present: the last delivery failed and the entry waits for the user to retry.
    std::optional<QString> deliveryError;
    std::optional<bool> archiveOnSend;
    // Fixed when the message is queued, so a delivery retried after a crash keeps the same id.
    std::optional<QString> messageID;
    // Absent: no submission reached the end of the data, so the server cannot hold the message.
    std::optional<Submission> submission;

    // Whether the entry counts as scheduled at `now` with the given undo-send delay in seconds.
    bool countsAsScheduled(double now, double undoSendDelaySeconds) const;

    static std::optional<OutgoingMessage> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const OutgoingMessage &, const OutgoingMessage &) = default;
};

size_t qHash(const OutgoingMessage &message, size_t seed = 0);

template <>
struct EnumCases<OutgoingMessage::Submission> {
    static constexpr std::array<std::string_view, 2> names{"possiblyAccepted", "accepted"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "OutgoingMessage.Submission";
};

inline size_t qHash(OutgoingMessage::Submission value, size_t seed = 0)
{
    return hashEnum(value, seed);
}
