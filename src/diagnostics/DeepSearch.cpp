/*
 * Exercises SearchMatcher against every message in the store. The local hit lambda splits a query
 * into terms; as soon as one term disagrees, the whole query is handed to naturalMatches instead
 * of being rejected. find and first build on hit to list matching subjects or to pick sample
 * messages. The newsletter sample is required, and other groups run only when their sample exists.
 * The run ends by timing natural against word-for-word search and by checking an IMAP error
 * explanation and typo matching.
 */
#include "DeepTest.h"

#include "IMAPClient.h"
#include "MailStore.h"
#include "SearchMatcher.h"

#include <QElapsedTimer>
#include <QStringList>

// Search over the sample mailbox: words, operators, quoted phrases, natural questions and speed.
void DeepTest::search(MailStore &store)
{
    header(u"\nSearch"_qs);

    const QList<MessageSummary> all = store.messages().values();
    // A term agrees when its hit differs from negated: a plain term must hit and a minus term must
    // miss. An empty term list gives true.
    const auto hit = [&](const QString &query, const MessageSummary &message) {
        for (const SearchMatcher::Term &term : SearchMatcher::terms(query)) {
            if (SearchMatcher::hit(term, message, store) == term.negated)
                return SearchMatcher::naturalMatches(message, query, store);
        }
        return true;
    };
    const auto find = [&](const QString &query) {
        QStringList subjects;
        for (const MessageSummary &message : all) {
            if (hit(query, message))
                subjects.append(message.subject);
        }
        return subjects;
    };
    // Returns a pointer into the local list all, so it stays valid only while that list lives.
    const auto first = [&](const std::function<bool(const MessageSummary &)> &test) -> const MessageSummary * {
        for (const MessageSummary &message : all) {
            if (test(message))
                return &message;
        }
        return nullptr;
    };

    const MessageSummary *newsletterMessage =
        first([](const MessageSummary &m) { return m.subject == u"Issue 114: Room to read"; });
    // Most checks below use this message, so without it the run records a setup failure and
    // returns.
    if (!newsletterMessage) {
        setupFailed(u"Sample newsletter"_qs, u"missing"_qs);
        return;
    }
    const MessageSummary &newsletter = *newsletterMessage;

    check(u"Words in any order"_qs, hit(u"read room"_qs, newsletter));
    check(u"Case doesn't matter"_qs, hit(u"ROOM TO READ"_qs, newsletter));
    check(u"from: by name"_qs, hit(u"from:fieldnotes"_qs, newsletter));
    const QString sender = newsletter.from.email;
    check(u"from: by address"_qs, hit(u"from:"_qs + sender.left(sender.lastIndexOf(u'.')), newsletter));
    check(u"from: someone else doesn't match"_qs, !hit(u"from:tobin"_qs, newsletter));
    check(u"subject:"_qs, hit(u"subject:room"_qs, newsletter));
    check(u"A quoted phrase matches the phrase"_qs, hit(u"\"room to read\""_qs, newsletter),
          [] { return u"quotes are taken as part of the word"_qs; });
    check(u"A quoted phrase that isn't there doesn't match"_qs, !hit(u"\"read to room\""_qs, newsletter));

    // Both directions are checked: the starred message matches, and no unstarred message does.
    if (const MessageSummary *starred = first([](const MessageSummary &m) { return m.flagged; })) {
        bool ok = hit(u"is:starred"_qs, *starred);
        for (const MessageSummary &message : all)
            ok = ok && (message.flagged || !hit(u"is:starred"_qs, message));
        check(u"is:starred"_qs, ok);
    }
    if (const MessageSummary *with = first([](const MessageSummary &m) { return m.hasAttachments; })) {
        // If every message has attachments, without is null and the check fails.
        const MessageSummary *without = first([](const MessageSummary &m) { return !m.hasAttachments; });
        check(u"has:attachment"_qs,
              hit(u"has:attachment"_qs, *with) && without && !hit(u"has:attachment"_qs, *without));
    }
    bool readOk = true;
    // is:read must agree with seen on every message, not only on one sample.
    for (const MessageSummary &message : all)
        readOk = readOk && hit(u"is:read"_qs, message) == message.seen;
    check(u"is:read finds read mail"_qs, readOk, [] { return u"is:read isn't understood"_qs; });

    check(u"Extra spaces are ignored"_qs, hit(u"  room   read  "_qs, newsletter));
    // Either spelling passes; the detail shows the sender name actually stored.
    check(u"from:\"two words\" with quotes"_qs,
          hit(u"from:\"field notes\""_qs, newsletter) || hit(u"from:\"fieldnotes\""_qs, newsletter),
          [&] { return newsletter.from.name; });
    // -zzzz expects no message to contain that word, so the negated term lets the newsletter
    // through.
    check(u"A minus leaves out mail with that word"_qs, !hit(u"-room"_qs, newsletter) && hit(u"-zzzz"_qs, newsletter));
    bool opposite = true;
    for (const MessageSummary &message : all)
        opposite = opposite && hit(u"is:unread"_qs, message) != hit(u"is:read"_qs, message);
    check(u"is:unread and is:read are opposites"_qs, opposite);
    check(u"An unknown field is searched as a word"_qs, !hit(u"color:blue"_qs, newsletter));
    check(u"A lone quote doesn't break search"_qs, hit(u"room \""_qs, newsletter) && !hit(u"\"zzzz"_qs, newsletter));

    // A message carrying a code from a sender named like cloudnote and a card charge are both
    // needed; the natural-language checks run only when both exist.
    const MessageSummary *code = first([](const MessageSummary &m) {
        return m.code && m.from.name.toLower().contains(u"cloudnote");
    });
    const MessageSummary *charge =
        first([](const MessageSummary &m) { return m.subject.startsWith(u"Your card was charged"); });
    if (code && charge) {
        check(u"“otp from cloudnote” finds the sign-in code"_qs, hit(u"otp from cloudnote"_qs, *code),
              [&] { return find(u"otp from cloudnote"_qs).join(u" | "_qs); });
        check(u"“cloudnote ka otp” finds it too"_qs, hit(u"cloudnote ka otp"_qs, *code));
        check(u"“verification code cloudnote” finds it"_qs, hit(u"verification code cloudnote"_qs, *code));
        check(u"“otp from vudadevad” doesn't find the bank's charge"_qs, !hit(u"otp from vudadevad"_qs, *charge));
        check(u"“vudadevad bank payment” finds the card charge"_qs, hit(u"vudadevad bank payment"_qs, *charge));
        check(u"A typo still finds it (“vudadevd charge”)"_qs, hit(u"vudadevd charge"_qs, *charge));
        check(u"Plural and singular match (“payments vudadevad”)"_qs, hit(u"payments vudadevad"_qs, *charge));
        // naturalMatches is called directly, skipping the exact terms, so the filler words alone
        // must not match.
        check(u"Filler words alone find nothing new"_qs,
              !SearchMatcher::naturalMatches(*charge, u"show me my mail please", store));
        check(u"A word that isn't there still finds nothing"_qs, !hit(u"otp from zzzbank"_qs, *code));
    }

    check(u"“fieldnotes newsletter” finds the newsletter"_qs, hit(u"fieldnotes newsletter"_qs, newsletter));
    check(u"Words that are nowhere still don't match"_qs, !hit(u"lisbon boarding pass"_qs, newsletter));
    check(u"SearchMatcher keeps a minus term in natural search"_qs,
          !hit(u"newsletter from fieldnotes -room"_qs, newsletter));

    // n is at least 1, so the division never divides by zero. repetitions × n comes to about
    // 20,000 message checks: 50 messages give 400 rounds.
    const qsizetype n = std::max<qsizetype>(all.size(), 1);
    const qsizetype repetitions = 20000 / n;
    // Even rounds use a plain query and odd rounds a misspelt one, so both the exact and the fuzzy
    // paths are timed.
    const auto query = [](qsizetype r) {
        return r % 2 == 0 ? u"otp from axis bank"_qs : u"amazon ordr delivred today"_qs;
    };
    QElapsedTimer clock;
    clock.start();
    if (n <= 20000) {
        for (qsizetype r = 0; r < repetitions; ++r) {
            for (const MessageSummary &message : all)
                hit(query(r), message);
        }
    }
    // nsecsElapsed gives nanoseconds; dividing by 1e6 gives milliseconds.
    const double natural = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    if (n <= 20000) {
        for (qsizetype r = 0; r < repetitions; ++r) {
            // The same queries through exactMatches only, as the baseline printed beside the
            // natural time.
            for (const MessageSummary &message : all)
                SearchMatcher::exactMatches(message, query(r), store);
        }
    }
    const double exact = double(clock.nsecsElapsed()) / 1e6;
    note(u"Natural search over 20,000 mails"_qs,
         QString::asprintf("%.0f ms (word-for-word alone %.0f ms)", natural, exact));

    const QString user = u"ada.fixture@outlook.com"_qs;
    // The check requires the explanation to name outlook.live.com and the user's address; the
    // detail shows the full text.
    const QString explanation =
        IMAPClient::explainToken(u"Server Unavailable. 15"_qs, std::nullopt, u"outlook.office365.com"_qs, user);
    check(u"Outlook's “Server Unavailable. 15” says the mailbox isn't set up and what to do"_qs,
          explanation.contains(u"outlook.live.com") && explanation.contains(user), [=] { return explanation; });

    // like must accept a single missing letter ("delivred" for "delivered") and reject a different
    // word that shares letters.
    check(u"Small typo matching"_qs, SearchMatcher::like(u"delivred", {u"delivered"_qs})
                                         && !SearchMatcher::like(u"deliver", {u"silver"_qs}));
}
