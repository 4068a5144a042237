/*
 * Classifies a message into a topic and gives each topic its chip text, symbol and colour. The
 * three tables are indexed by the enum's position, so their entries must stay in the enum's order.
 * topicOf tries the code first, then four keyword lists over the lower-cased subject and preview
 * in a fixed order, then the inbox tab. The first hit wins, so a mail naming both a password and a
 * receipt is security.
 */
#include "MailTopic.h"

#include "UnicodeText.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::u16string_view, enumCaseCount<MailTopic>()> titles{
    u"Security", u"Receipt", u"Travel", u"Newsletter", u"Promotion", u"Social"};
constexpr std::array<std::u16string_view, enumCaseCount<MailTopic>()> symbols{
    u"lock.shield", u"receipt", u"airplane", u"newspaper", u"megaphone", u"person.2"};
constexpr std::array<std::uint32_t, enumCaseCount<MailTopic>()> colors{0xE8590C, 0x12A150, 0x0EA5E9,
                                                                      0x8B5CF6, 0xDB2777, 0x2563EB};

// Builds the QString from the view's UTF-16 units and length, so no terminator is needed.
QString fromView(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Plain substrings, no word boundaries. The trailing blanks of "gate " and "issue " are part of the word:
// they keep "gateway" and "issues" out, and the space joining subject and preview meets them.
constexpr std::array<std::u16string_view, 12> securityWords{
    u"security alert", u"sign-in",  u"new sign in",  u"new login",     u"password",      u"verification",
    u"verify your",    u"two-factor", u"2fa",        u"login link",    u"one-time code", u"otp"};
constexpr std::array<std::u16string_view, 10> receiptWords{
    u"receipt",  u"invoice",    u"payment", u"paid",   u"charged",
    u"your order", u"order confirm", u"purchase", u"refund", u"subscription renew"};
constexpr std::array<std::u16string_view, 8> travelWords{
    u"boarding pass", u"flight", u"itinerary", u"check-in", u"reservation", u"booking", u"hotel", u"gate "};
constexpr std::array<std::u16string_view, 4> newsletterWords{u"newsletter", u"weekly", u"digest", u"issue "};

// The text must already be lower-cased, since every list word is lower-case; the search stops at
// the first word found.
template <std::size_t N>
bool mentions(QStringView lowered, const std::array<std::u16string_view, N> &words)
{
    for (std::u16string_view word : words) {
        if (UnicodeText::containsLowered(lowered, QStringView(word.data(), qsizetype(word.size()))))
            return true;
    }
    return false;
}

} // namespace

QString title(MailTopic topic)
{
    return fromView(titles[enumPosition(topic)]);
}

QString symbol(MailTopic topic)
{
    return fromView(symbols[enumPosition(topic)]);
}

std::uint32_t color(MailTopic topic)
{
    return colors[enumPosition(topic)];
}

std::optional<MailTopic> topicOf(const MessageSummary &message)
{
    // A present code wins over every keyword, even when it is empty.
    if (message.code)
        return MailTopic::security;
    // The joining space lets words meet across the two fields: subject "Your" and preview "order
    // shipped" give "your order shipped", which is a receipt.
    const QString text = UnicodeText::lowercased(QString(message.subject + u' ' + message.preview));
    if (mentions(text, securityWords))
        return MailTopic::security;
    if (mentions(text, receiptWords))
        return MailTopic::receipt;
    if (mentions(text, travelWords))
        return MailTopic::travel;
    if (mentions(text, newsletterWords))
        return MailTopic::newsletter;
    // The tabs are read only when no keyword matched, so a promotions-tab mail mentioning
    // "invoice" is a receipt.
    if (message.category == InboxCategory::promotions)
        return MailTopic::promotion;
    if (message.category == InboxCategory::social)
        return MailTopic::social;
    return std::nullopt;
}
