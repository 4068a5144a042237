/*
 * Reads, writes and hashes outbox entries through one table that pairs JSON keys with members, and
 * decides whether an entry counts as scheduled. The table lists every data member of
 * OutgoingMessage, the optional ones included, so reading, writing and hashing stay in step
 * whenever a member is added to it.
 */
#include "OutgoingMessage.h"

#include "JsonCodec.h"

namespace {
constexpr auto outgoingMessageFields = std::make_tuple(
    JsonCodec::JsonField{"id", &OutgoingMessage::id},
    JsonCodec::JsonField{"accountID", &OutgoingMessage::accountID},
    JsonCodec::JsonField{"from", &OutgoingMessage::from},
    JsonCodec::JsonField{"to", &OutgoingMessage::to},
    JsonCodec::JsonField{"cc", &OutgoingMessage::cc},
    JsonCodec::JsonField{"bcc", &OutgoingMessage::bcc},
    JsonCodec::JsonField{"subject", &OutgoingMessage::subject},
    JsonCodec::JsonField{"html", &OutgoingMessage::html},
    JsonCodec::JsonField{"text", &OutgoingMessage::text},
    JsonCodec::JsonField{"attachments", &OutgoingMessage::attachments},
    JsonCodec::JsonField{"inReplyTo", &OutgoingMessage::inReplyTo},
    JsonCodec::JsonField{"references", &OutgoingMessage::references},
    JsonCodec::JsonField{"sendAt", &OutgoingMessage::sendAt},
    JsonCodec::JsonField{"draftUID", &OutgoingMessage::draftUID},
    JsonCodec::JsonField{"draftUIDValidity", &OutgoingMessage::draftUIDValidity},
    JsonCodec::JsonField{"replyToMessageID", &OutgoingMessage::replyToMessageID},
    JsonCodec::JsonField{"remindIfNoReplyBy", &OutgoingMessage::remindIfNoReplyBy},
    JsonCodec::JsonField{"isScheduled", &OutgoingMessage::isScheduled},
    JsonCodec::JsonField{"deliveryError", &OutgoingMessage::deliveryError},
    JsonCodec::JsonField{"archiveOnSend", &OutgoingMessage::archiveOnSend},
    JsonCodec::JsonField{"messageID", &OutgoingMessage::messageID},
    JsonCodec::JsonField{"submission", &OutgoingMessage::submission});
} // namespace

std::optional<OutgoingMessage> OutgoingMessage::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<OutgoingMessage>(json, outgoingMessageFields, "OutgoingMessage", error);
}

void OutgoingMessage::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, outgoingMessageFields);
}

size_t qHash(const OutgoingMessage &message, size_t seed)
{
    return JsonCodec::hashRecord(message, outgoingMessageFields, seed);
}

bool OutgoingMessage::countsAsScheduled(double now, double undoSendDelaySeconds) const
{
    // An explicit flag decides outright, whatever sendAt says.
    if (isScheduled)
        return *isScheduled;
    // Otherwise the entry counts as scheduled only when sendAt lies strictly beyond now plus the
    // undo delay plus one second. With now 1000 and a 5-second delay, sendAt 1006 is not scheduled
    // and 1007 is.
    return sendAt > now + undoSendDelaySeconds + 1;
}
