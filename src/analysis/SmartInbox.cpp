/*
 * Sorts incoming mail into primary, social, promotions and updates from fixed word lists and
 * header checks. `classify` defers first to provider labels, then to social domains and phrases.
 * After that only bulk or automated senders go on. For them, update words, sign-in codes,
 * promotional words, and finally the unsubscribe and campaign headers pick the tab. The lists are
 * function-local statics built once and shared by every call.
 */
#include "SmartInbox.h"

#include "CharacterLimit.h"
#include "CodeDetector.h"
#include "UnicodeText.h"

#include <QStringList>

namespace {

// Two full domains (X and Bluesky) match as the domain or a suffix; the rest are single labels.
const QStringList &socialDomains()
{
    static const QStringList list{
        u"facebook"_qs, u"facebookmail"_qs, u"linkedin"_qs, u"twitter"_qs,     u"x.com"_qs,     u"instagram"_qs,
        u"pinterest"_qs, u"tiktok"_qs,      u"reddit"_qs,   u"discord"_qs,     u"slack"_qs,     u"meetup"_qs,
        u"nextdoor"_qs,  u"quora"_qs,       u"tumblr"_qs,   u"youtube"_qs,     u"strava"_qs,    u"github"_qs,
        u"gitlab"_qs,    u"medium"_qs,      u"substack"_qs, u"producthunt"_qs, u"dribbble"_qs,  u"behance"_qs,
        u"mastodon"_qs,  u"bsky.app"_qs,    u"whatsapp"_qs, u"telegram"_qs,    u"snapchat"_qs,  u"twitch"_qs,
        u"goodreads"_qs, u"letterboxd"_qs,  u"duolingo"_qs};
    return list;
}

const QStringList &automatedSenders()
{
    // Each entry is tested against the sender's lower-cased local part through containsAny.
    static const QStringList list{
        u"noreply"_qs, u"no-reply"_qs, u"donotreply"_qs, u"do-not-reply"_qs, u"notifications"_qs, u"notification"_qs,
        u"notify"_qs,  u"alerts"_qs,   u"alert"_qs,      u"mailer"_qs,       u"info"_qs,          u"news"_qs,
        u"newsletter"_qs, u"updates"_qs, u"hello"_qs,    u"team"_qs,         u"support"_qs,       u"billing"_qs,
        u"receipts"_qs, u"orders"_qs,  u"deals"_qs,      u"marketing"_qs};
    return list;
}

const QStringList &socialPhrases()
{
    static const QStringList list{u"mentioned you"_qs, u"commented"_qs,       u"tagged you"_qs,
                                  u"new follower"_qs,  u"wants to connect"_qs, u"invited you"_qs,
                                  u"liked your"_qs,    u"replied to your"_qs, u"new replies"_qs};
    return list;
}

const QStringList &updateWords()
{
    // Read only for bulk or automated senders, against the lower-cased subject.
    static const QStringList list{
        u"receipt"_qs,      u"invoice"_qs,      u"order"_qs,    u"shipped"_qs,     u"shipping"_qs,    u"delivery"_qs,
        u"delivered"_qs,    u"statement"_qs,    u"payment"_qs,  u"verify"_qs,      u"verification"_qs, u"code"_qs,
        u"sign-in"_qs,      u"sign in"_qs,      u"login"_qs,    u"password"_qs,    u"security"_qs,    u"alert"_qs,
        u"confirm"_qs,      u"booking"_qs,      u"reservation"_qs, u"itinerary"_qs, u"ticket"_qs,     u"boarding"_qs,
        u"subscription"_qs, u"renewal"_qs,      u"account"_qs,  u"bill"_qs,        u"transaction"_qs, u"refund"_qs,
        u"tracking"_qs,     u"appointment"_qs,  u"reminder"_qs, u"notification"_qs};
    return list;
}

const QStringList &promoWords()
{
    // Entries are found with plain QString::contains on lower-cased text, so they must be lower
    // case too; "save " ends in a space, which the text must contain as well.
    static const QStringList list{
        u"% off"_qs,        u"sale"_qs,         u"deal"_qs,         u"deals"_qs,       u"discount"_qs,
        u"offer"_qs,        u"coupon"_qs,       u"promo"_qs,        u"free shipping"_qs, u"limited time"_qs,
        u"save "_qs,        u"new arrivals"_qs, u"black friday"_qs, u"cyber monday"_qs, u"last chance"_qs,
        u"exclusive"_qs,    u"shop now"_qs,     u"newsletter"_qs,   u"edition"_qs,     u"weekly"_qs,
        u"digest"_qs,       u"webinar"_qs,      u"don't miss"_qs,   u"ends tonight"_qs};
    return list;
}

// Headers that bulk senders set (RFC 2369 List-Unsubscribe, RFC 2919 List-Id, RFC 3834 Precedence) and the
// campaign marks of the large sending services.
constexpr std::array campaignHeaders{u"X-Campaign", u"X-Mailchimp-Campaign", u"X-SG-EID", u"Feedback-ID",
                                     u"X-Mailgun-Tag", u"X-CSA-Complaints"};

// Only this many preview characters are searched for promotional words.
constexpr qsizetype promoPreviewCharacters = 200;

bool containsAny(QStringView lowered, const QStringList &needles)
{
    for (const QString &needle : needles) {
        if (UnicodeText::containsLowered(lowered, needle))
            return true;
    }
    return false;
}

bool isBulk(const HeaderBlock &headers)
{
    // The mere presence of List-Unsubscribe or List-Id marks mail as bulk, whatever their values.
    if (headers.value(u"List-Unsubscribe") || headers.value(u"List-Id"))
        return true;
    if (const std::optional<QString> precedence = headers.value(u"Precedence")) {
        const QString lowered = UnicodeText::lowercased(*precedence);
        // Substring tests, so any Precedence value containing "bulk" or "list" counts.
        if (lowered.contains(u"bulk"_qs) || lowered.contains(u"list"_qs))
            return true;
    }
    for (const char16_t *name : campaignHeaders) {
        if (headers.value(QStringView(name)))
            return true;
    }
    return false;
}

} // namespace

namespace SmartInbox {

bool isSocial(QStringView domain)
{
    const QString lowered = UnicodeText::lowercased(domain);
    const QStringList labels = lowered.split(u'.', Qt::SkipEmptyParts);
    for (const QString &entry : socialDomains()) {
        if (entry.contains(u'.')) {
            // A dotted entry must equal the whole domain or end it after a dot: "x.com" matches
            // "mail.x.com" but neither "box.com" nor "fox.com".
            if (lowered == entry || lowered.endsWith(u'.' + entry))
                return true;
            continue;
        }
        // The last label is never compared: in "mail.github.com" the labels are mail, github and
        // com, and i runs over the first two, so "github" matches.
        for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
            if (labels[i] == entry)
                return true;
        }
    }
    return false;
}

InboxCategory classify(const MailAddress &from, QStringView subject, const HeaderBlock &headers, QStringView preview,
                       const QList<QString> &gmailLabels)
{
    // Provider category labels (Gmail's "\Promotions" …) override every other rule.
    for (const QString &label : gmailLabels) {
        // The first label that names any tab decides, and within one label social is tested before
        // promotion, update and personal.
        const QString lowered = UnicodeText::lowercased(label);
        if (lowered.contains(u"social"_qs))
            return InboxCategory::social;
        if (lowered.contains(u"promotion"_qs))
            return InboxCategory::promotions;
        if (lowered.contains(u"update"_qs) || lowered.contains(u"purchase"_qs))
            return InboxCategory::updates;
        if (lowered.contains(u"personal"_qs))
            return InboxCategory::primary;
    }

    const QString address = UnicodeText::lowercased(from.email);
    // The text before the first '@'; because empty parts are skipped, "@host" yields "host" and an
    // empty address yields an empty string.
    const QString localPart = address.split(u'@', Qt::SkipEmptyParts).value(0);
    const QString loweredSubject = UnicodeText::lowercased(subject);
    const bool bulk = isBulk(headers);
    const bool automated = containsAny(localPart, automatedSenders());

    if (isSocial(from.domain()) || containsAny(loweredSubject, socialPhrases()))
        return InboxCategory::social;
    // Mail that is neither bulk nor from an automated-looking sender stops here as primary, so
    // none of the word lists below can move personal mail.
    if (!bulk && !automated)
        return InboxCategory::primary;
    if (containsAny(loweredSubject, updateWords()))
        return InboxCategory::updates;
    // A sign-in code found in the subject or preview also makes bulk or automated mail an update.
    if (CodeDetector::code(subject, preview, false))
        return InboxCategory::updates;

    // Lower-case a little more than needed so that context-dependent mappings (final sigma) see their context.
    const QString loweredPreview = CharacterLimit::first(
        UnicodeText::lowercased(CharacterLimit::first(preview, 2 * promoPreviewCharacters)), promoPreviewCharacters)
                                       .toString();
    // Subject words count anywhere in the subject; preview words count only within the first 200
    // preview characters.
    for (const QString &word : promoWords()) {
        if (loweredSubject.contains(word) || loweredPreview.contains(word))
            return InboxCategory::promotions;
    }

    // Reached only by bulk or automated mail. Without List-Unsubscribe, bulk mail (marked by
    // List-Id, Precedence or a campaign header) is an update, and mail from an automated sender
    // with no bulk headers falls back to primary.
    if (!headers.value(u"List-Unsubscribe"))
        return bulk ? InboxCategory::updates : InboxCategory::primary;
    // With List-Unsubscribe present, one of these two campaign headers or a promotional local part
    // decides promotions; anything else is an update.
    if (headers.value(u"X-Campaign") || headers.value(u"X-Mailchimp-Campaign"))
        return InboxCategory::promotions;
    if (localPart.contains(u"news"_qs) || localPart.contains(u"deals"_qs) || localPart.contains(u"marketing"_qs))
        return InboxCategory::promotions;
    return InboxCategory::updates;
}

} // namespace SmartInbox
