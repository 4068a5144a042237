/*
 * Live checks of the writing features: a reply from an instruction, a new mail from an
 * instruction, a greeting mail to a given recipient, a Hinglish note made into an English mail,
 * and a grammar fix. Each is timed from its own start and reported through check, and an exception
 * becomes a failed line. localRules tests the local greeting-note and sign-off rules without any
 * request. replyRevision asks for a shorter version of a fixed draft and checks that its amount
 * and day survive.
 */
#include "AITest.h"

#include "AIPrompts.h"
#include "AIReplyText.h"
#include "AIService.h"
#include "Graphemes.h"
#include "MailStore.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

const QList<MailAddress> oona{{u"Oona Kestrel"_qs, u"oona@example.com"_qs}};
const QString newMessageInstruction = u"ask Oona if we can move Friday's meeting to Monday"_qs;
const QStringList signatureNames{u"Noor Bellamy"_qs, u"Noor"_qs};
// A greeting must say more than "Hi Oona, just checking in."
constexpr qsizetype minimumGreetingCharacters = 91;

// Puts the subject and body into one detail text for a failed line.
QString detail(const AIAnswerText::Draft &draft)
{
    return u"Subject: "_qs + draft.subject + u'\n' + draft.body;
}

void localRules()
{
    // Both an English and a non-English greeting note must be recognised, and the meeting request
    // must not be.
    AITest::check(u"Greeting notes are told apart"_qs,
                  AIReplyText::isGreetingNote(u"greet him"_qs) && AIReplyText::isGreetingNote(u"usko namaste bolo"_qs)
                      && !AIReplyText::isGreetingNote(newMessageInstruction),
                  QString());
    // With names given, a final line equal to one of them is removed along with the newline before
    // it.
    AITest::check(u"A bare name at the end is taken off"_qs,
                  AIReplyText::stripSignOff(u"Hi Oona,\nHope you're well.\nNoor"_qs, signatureNames)
                      == u"Hi Oona,\nHope you're well.",
                  QString());
    // With no names given, a closing word and the name after it are still removed, together with
    // the blank line above them.
    AITest::check(u"A closing and name are taken off"_qs,
                  AIReplyText::stripSignOff(u"Hi,\nThanks!\n\nBest,\nNoor"_qs, {}) == u"Hi,\nThanks!", QString());
}

} // namespace

namespace AITest {

QCoro::Task<> writing(MailStore &store, MessageSummary sample)
{
    Clock::time_point start = Clock::now();
    try {
        const QString reply
            = co_await AIService::draftReply(sample, u"say I will send comments on Thursday"_qs, store, QString());
        check(timed(u"Reply from an instruction ("_qs, Clock::now() - start), reply.toLower().contains(u"thursday"),
              reply);
    } catch (...) {
        check(u"Reply from an instruction"_qs, false, currentError());
    }

    start = Clock::now();
    try {
        const AIAnswerText::Draft draft
            = co_await AIService::draftNew(newMessageInstruction, store, QString(), QList<MailAddress>(), QString(),
                                           std::nullopt, false);
        check(timed(u"New email with a subject ("_qs, Clock::now() - start),
              !draft.subject.isEmpty() && !draft.body.isEmpty(), detail(draft));
    } catch (...) {
        check(u"New email"_qs, false, currentError());
    }

    start = Clock::now();
    try {
        const AIAnswerText::Draft draft
            = co_await AIService::draftNew(u"greet her"_qs, store, QString(), oona, QString(), std::nullopt, true);
        // The body is lowered only for matching; the length test below counts graphemes in the
        // unlowered body.
        const QString body = draft.body.toLower();
        check(timed(u"Greeting email uses her name and says more than one line ("_qs, Clock::now() - start),
              body.contains(u"oona") && Graphemes::count(draft.body) >= minimumGreetingCharacters
                  && !body.endsWith(u"just checking in."),
              detail(draft));
        // Compares the ends of the lowered body, so a sign-off in any letter case fails the check.
        check(u"No sign-off when the signature follows"_qs, !body.endsWith(u"noor") && !body.endsWith(u"noor bellamy"),
              draft.body);
    } catch (...) {
        check(u"Greeting email"_qs, false, currentError());
    }

    start = Clock::now();
    try {
        const AIAnswerText::Draft draft = co_await AIService::draftNew(u"oona ko bolo kal 5 baje call karte hain"_qs, store,
                                                                       QString(), oona, QString(), std::nullopt, false);
        const QString body = draft.body.toLower();
        check(timed(u"Hinglish note becomes an English email with the same time ("_qs, Clock::now() - start),
              draft.body.contains(u'5') && body.contains(u"call") && !body.contains(u"karte"), detail(draft));
    } catch (...) {
        check(u"Hinglish note"_qs, false, currentError());
    }

    // Runs between model calls; it needs neither the store nor the sample.
    localRules();

    const QString grammarInput = u"i has send the file yesterday, let me knows if it work"_qs;
    start = Clock::now();
    try {
        const QString fixed = co_await AIService::complete(AIPrompts::grammarSystem, grammarInput, store, false);
        // Passes whenever the output is non-empty and differs from the input; it does not judge
        // the grammar itself.
        check(timed(u"Fix grammar ("_qs, Clock::now() - start), !fixed.isEmpty() && fixed != grammarInput, fixed);
    } catch (...) {
        check(u"Fix grammar"_qs, false, currentError());
    }
}

QCoro::Task<> replyRevision(MailStore &store, MessageSummary sample)
{
    const QString draft = u"Hi Tobin,\n\nI wanted to write a quick note to let you know that I'll send the $275 invoice "
                          u"on Thursday. Please let me know if you have any questions about this.\n\nNoor"_qs;
    const QString title = u"Reply revision keeps the draft's facts"_qs;
    try {
        const AIService::ReplyAssistance revised = co_await AIService::assistWithReply(
            sample, u"Make it shorter and more professional."_qs, store, draft);
        // Any kind other than a reply ends the check with one failure, and the text is not judged.
        if (revised.kind != AIService::ReplyAssistance::Kind::reply) {
            check(title, false, u"Expected a revised draft."_qs);
            co_return;
        }
        const QString lowered = revised.text.toLower();
        // The revision must be shorter in graphemes than the draft, keep "$275" and Thursday, and
        // not begin with a subject header.
        check(title,
              Graphemes::count(revised.text) < Graphemes::count(draft) && revised.text.contains(u"$275")
                  && lowered.contains(u"thursday") && !lowered.startsWith(u"subject:"),
              revised.text);
    } catch (...) {
        check(title, false, currentError());
    }
}

} // namespace AITest
