/*
 * Decides whether a message asks for an answer by applying three filters in order. Only primary
 * messages addressed to the user pass. A sender whose lower-cased address contains any no-reply
 * fragment is dropped. The message then counts when its subject, or the opening of its text,
 * contains any request phrase.
 */
#include "ReplyDetector.h"

#include "CharacterLimit.h"
#include "UnicodeText.h"

#include <QStringList>

namespace {

// A request sits near the top of a message; below that come quotes of earlier mail and signatures.
constexpr qsizetype requestTextCharacters = 1200;

const QStringList &noReplySenders()
{
    static const QStringList list{u"noreply"_qs,      u"no-reply"_qs,     u"donotreply"_qs,
                                  u"notification"_qs, u"mailer-daemon"_qs, u"postmaster"_qs};
    return list;
}

const QStringList &requestPhrases()
{
    static const QStringList list{
        u"?"_qs,           u"could you"_qs,     u"can you"_qs,       u"would you"_qs,   u"please let me know"_qs,
        u"let me know"_qs, u"what do you think"_qs, u"thoughts?"_qs, u"by friday"_qs,   u"by monday"_qs,
        u"by tomorrow"_qs, u"your comments"_qs, u"your feedback"_qs, u"rsvp"_qs,        u"are you in"_qs,
        u"can we"_qs,      u"shall we"_qs};
    return list;
}

} // namespace

namespace ReplyDetector {

bool needsReply(const MailAddress &from, QStringView subject, QStringView text, InboxCategory category, bool toMe)
{
    if (category != InboxCategory::primary || !toMe)
        return false;
    // This is a substring test, so an address holding a fragment anywhere, in the local part or
    // the domain, is excluded.
    const QString address = UnicodeText::lowercased(from.email);
    for (const QString &fragment : noReplySenders()) {
        if (address.contains(fragment))
            return false;
    }
    // The text is cut to twice the limit before lower-casing, so a long body is never lower-cased
    // whole. It is then cut again to the limit, because lower-casing may change its length.
    const QString loweredText = CharacterLimit::first(
        UnicodeText::lowercased(CharacterLimit::first(text, 2 * requestTextCharacters)), requestTextCharacters)
                                    .toString();
    const QString loweredSubject = UnicodeText::lowercased(subject);
    for (const QString &phrase : requestPhrases()) {
        // These are plain substring tests: any question mark in the opening text or the subject is
        // enough to make the message a request.
        if (loweredText.contains(phrase) || loweredSubject.contains(phrase))
            return true;
    }
    return false;
}

} // namespace ReplyDetector
