/*
 * Reads, writes and hashes a message summary through one field table. Both the tree reader and
 * fromTokens, which reads parser events, use that table, so the two readers accept the same keys.
 * It also derives the key that groups messages into conversations: threadRoot takes the first
 * non-empty value among the first reference, In-Reply-To, Message-ID and the record id, and
 * threadKey puts the account id in front of it.
 */
#include "MessageSummary.h"

#include "JsonCodec.h"

namespace {
constexpr auto messageSummaryFields = std::make_tuple(
    JsonCodec::JsonField{"id", &MessageSummary::id},
    JsonCodec::JsonField{"accountID", &MessageSummary::accountID},
    JsonCodec::JsonField{"folderRawPath", &MessageSummary::folderRawPath},
    JsonCodec::JsonField{"uid", &MessageSummary::uid},
    JsonCodec::JsonField{"messageID", &MessageSummary::messageID},
    JsonCodec::JsonField{"inReplyTo", &MessageSummary::inReplyTo},
    JsonCodec::JsonField{"references", &MessageSummary::references},
    JsonCodec::JsonField{"from", &MessageSummary::from},
    JsonCodec::JsonField{"to", &MessageSummary::to},
    JsonCodec::JsonField{"cc", &MessageSummary::cc},
    JsonCodec::JsonField{"bcc", &MessageSummary::bcc},
    JsonCodec::JsonField{"replyTo", &MessageSummary::replyTo},
    JsonCodec::JsonField{"subject", &MessageSummary::subject},
    JsonCodec::JsonField{"preview", &MessageSummary::preview},
    JsonCodec::JsonField{"date", &MessageSummary::date},
    JsonCodec::JsonField{"seen", &MessageSummary::seen},
    JsonCodec::JsonField{"flagged", &MessageSummary::flagged},
    JsonCodec::JsonField{"answered", &MessageSummary::answered},
    JsonCodec::JsonField{"isDraft", &MessageSummary::isDraft},
    JsonCodec::JsonField{"hasAttachments", &MessageSummary::hasAttachments},
    JsonCodec::JsonField{"size", &MessageSummary::size},
    JsonCodec::JsonField{"category", &MessageSummary::category},
    JsonCodec::JsonField{"labelIDs", &MessageSummary::labelIDs},
    JsonCodec::JsonField{"gmailLabels", &MessageSummary::gmailLabels},
    JsonCodec::JsonField{"listUnsubscribe", &MessageSummary::listUnsubscribe},
    JsonCodec::JsonField{"oneClickUnsubscribe", &MessageSummary::oneClickUnsubscribe},
    JsonCodec::JsonField{"code", &MessageSummary::code},
    JsonCodec::JsonField{"magicLink", &MessageSummary::magicLink},
    JsonCodec::JsonField{"important", &MessageSummary::important},
    JsonCodec::JsonField{"pinned", &MessageSummary::pinned},
    JsonCodec::JsonField{"needsReply", &MessageSummary::needsReply},
    JsonCodec::JsonField{"snoozedUntil", &MessageSummary::snoozedUntil},
    JsonCodec::JsonField{"trackersBlocked", &MessageSummary::trackersBlocked},
    JsonCodec::JsonField{"isNewSender", &MessageSummary::isNewSender});
} // namespace

std::optional<MessageSummary> MessageSummary::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<MessageSummary>(json, messageSummaryFields, "MessageSummary", error);
}

bool MessageSummary::fromTokens(JsonTokens &tokens, MessageSummary &record)
{
    return JsonCodec::takeFields(tokens, record, messageSummaryFields);
}

void MessageSummary::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, messageSummaryFields);
}

size_t qHash(const MessageSummary &summary, size_t seed)
{
    return JsonCodec::hashRecord(summary, messageSummaryFields, seed);
}

// The account prefix keeps the same root in two accounts apart: account "a1" with root "x@host"
// gives "a1|x@host".
QString MessageSummary::threadKey() const
{
    return accountID + u'|' + threadRoot();
}

// By the usual References order the first entry is the oldest message of the chain, so replies
// that carry References share one root. The result refers into this summary and lives only as long
// as it does.
const QString &MessageSummary::threadRoot() const
{
    // An empty first entry is passed over, so messages with one do not all share an empty root.
    if (!references.isEmpty() && !references.first().isEmpty())
        return references.first();
    // Without References, a reply falls back to its parent: inReplyTo "p" gives "p".
    if (inReplyTo && !inReplyTo->isEmpty())
        return *inReplyTo;
    if (!messageID.isEmpty())
        return messageID;
    // Falling back to the record id keeps messages that have no ids from all sharing one empty
    // root.
    return id;
}
