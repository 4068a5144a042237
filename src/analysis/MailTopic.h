#pragma once

#include "EnumCases.h"
#include "MessageSummary.h"

#include <QString>

#include <cstdint>
#include <optional>

// What a message is about, worked out on demand from its code, subject, preview and smart-inbox tab; never
// stored. Rows show it as a chip and the smart boxes sort by it.
enum class MailTopic {
    security,
    receipt,
    travel,
    newsletter,
    promotion,
    social,
};

template <>
struct EnumCases<MailTopic> {
    static constexpr std::array<std::string_view, 6> names{"security", "receipt", "travel", "newsletter", "promotion", "social"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "MailTopic";
};

inline size_t qHash(MailTopic value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// The chip's text ("Security", "Receipt" …).
QString title(MailTopic topic);

// The chip's picture, a name from the platform's symbol set (not our own icons).
QString symbol(MailTopic topic);

// 24-bit sRGB, opacity 1.
std::uint32_t color(MailTopic topic);

// The topic of a message, or nothing. A sign-in code decides first; then keyword lists over the lower-cased
// subject and preview, in a fixed order; then the promotions and social tabs. Cheap, but callers that ask
// for every message go through the store's cache.
std::optional<MailTopic> topicOf(const MessageSummary &message);

// What topicOf reads of a message. A change that leaves these alone leaves the topic as it was, so a topic
// worked out once stands until one of them differs.
struct TopicInputs {
    QString subject;
    QString preview;
    InboxCategory category = InboxCategory::primary;
    bool hasCode = false;

    static TopicInputs of(const MessageSummary &message)
    {
        return {message.subject, message.preview, message.category, message.code.has_value()};
    }
    // Whether these are the message's inputs now.
    bool describe(const MessageSummary &message) const
    {
        return subject == message.subject && preview == message.preview && category == message.category
            && hasCode == message.code.has_value();
    }
    static bool differ(const MessageSummary &before, const MessageSummary &after)
    {
        return !of(before).describe(after);
    }
};
