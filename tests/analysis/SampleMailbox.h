/*
 * Fills a FakeMailStore with one demo account and roles for its INBOX, Sent, Archive and Trash
 * folders. It then adds six messages with uids 1 to 6: five in INBOX and one in Sent. Every date
 * is an offset from the store's fixed clock, so date-relative searches always see the same ages.
 */
#pragma once

#include "FakeMailStore.h"

// A small mailbox with the sample messages the search checks rely on: the Fieldnotes newsletter, the
// Cloudnote sign-in code, the Vudadevad card charge, a colleague, an outside sender, flagged and unflagged,
// read and unread mail, with and without attachments.
namespace SampleMailbox {

inline MailAddress address(const QString &name, const QString &email)
{
    return MailAddress{name, email};
}

inline void install(FakeMailStore &store)
{
    const QString account = u"demo-studio"_qs;
    Account studio;
    studio.id = account;
    studio.name = u"Studio"_qs;
    studio.email = u"alex@wrenstudio.example"_qs;
    studio.isDemo = true;
    store.accountList.append(studio);
    store.setRole(account, u"INBOX"_qs, FolderRole::inbox);
    store.setRole(account, u"Sent"_qs, FolderRole::sent);
    store.setRole(account, u"Archive"_qs, FolderRole::archive);
    store.setRole(account, u"Trash"_qs, FolderRole::trash);
    const MailAddress me = address(u"Alex Morgan"_qs, u"alex@wrenstudio.example"_qs);
    // Message dates are seconds, so a day is 86400 of them.
    const double day = 86400;
    std::uint32_t uid = 1;

    // The reference from add lasts only until the next add, so each message is filled in
    // completely before the next one is created.
    MessageSummary &newsletter = store.add(account, u"INBOX"_qs, uid++);
    newsletter.messageID = u"issue114@fieldnotes.io"_qs;
    newsletter.from = address(u"Fieldnotes Weekly"_qs, u"hello@fieldnotes.io"_qs);
    newsletter.to = {me};
    newsletter.subject = u"Issue 114: Room to read"_qs;
    newsletter.preview = u"This week: quiet libraries, long essays and the joy of slow mornings."_qs;
    newsletter.date = store.fixedNow - 2 * day;
    newsletter.seen = true;
    // The Updates category plus an unsubscribe link marks this as list mail; naturalMatches lets
    // such a message satisfy a newsletter word without the text.
    newsletter.category = InboxCategory::updates;
    newsletter.listUnsubscribe = u"<https://fieldnotes.io/unsubscribe>"_qs;
    MessageBody newsletterBody;
    newsletterBody.text = u"This week: quiet libraries, long essays and the joy of slow mornings.\n"
                          "Read the full issue on the web."_qs;
    // This is the only message given a body, so body-text matches can only come from it.
    store.setBody(newsletter.id, newsletterBody);

    MessageSummary &code = store.add(account, u"INBOX"_qs, uid++);
    code.messageID = u"signin-8812@cloudnote.app"_qs;
    code.from = address(u"Cloudnote"_qs, u"no-reply@cloudnote.app"_qs);
    code.to = {me};
    code.subject = u"Your Cloudnote sign-in code"_qs;
    code.preview = u"Use 482913 to sign in. It expires in 10 minutes."_qs;
    // Setting code lets this message satisfy a code-type search word even without the word in its
    // text.
    code.code = u"482913"_qs;
    code.date = store.fixedNow - 3600;
    code.category = InboxCategory::updates;

    MessageSummary &charge = store.add(account, u"INBOX"_qs, uid++);
    charge.messageID = u"txn-55120@vudadevad.bank"_qs;
    charge.from = address(u"Vudadevad Bank"_qs, u"alerts@vudadevad.bank"_qs);
    charge.to = {me};
    charge.subject = u"Your card was charged \u20b91,240 at Amazon"_qs;
    charge.preview = u"A payment of \u20b91,240 was made with your card ending 4421."_qs;
    charge.date = store.fixedNow - 5 * 3600;
    // Read, flagged and attachment flags stay at their defaults here, so this charge is unread
    // with nothing attached.
    charge.category = InboxCategory::updates;

    MessageSummary &colleague = store.add(account, u"INBOX"_qs, uid++);
    colleague.messageID = u"deck-1@wrenstudio.example"_qs;
    colleague.from = address(u"Maya Chen"_qs, u"maya@wrenstudio.example"_qs);
    colleague.to = {me};
    colleague.cc = {address(u"Jonas Berg"_qs, u"jonas@berg.example"_qs)};
    colleague.subject = u"Deck for Friday"_qs;
    colleague.preview = u"Could you look over the slides before the client call?"_qs;
    colleague.date = store.fixedNow - day;
    colleague.flagged = true;
    colleague.hasAttachments = true;
    // The only message that is flagged, has attachments and needs a reply.
    colleague.needsReply = true;

    MessageSummary &outside = store.add(account, u"INBOX"_qs, uid++);
    outside.messageID = u"quote-7@berg.example"_qs;
    // Jonas is also on the colleague's Cc line, so from: and cc: searches for him find different
    // messages.
    outside.from = address(u"Jonas Berg"_qs, u"jonas@berg.example"_qs);
    outside.to = {me};
    outside.subject = u"Quote for the garden project"_qs;
    outside.preview = u"Here is the quote we talked about on Tuesday."_qs;
    outside.date = store.fixedNow - 4 * day;
    outside.seen = true;

    MessageSummary &sent = store.add(account, u"Sent"_qs, uid++);
    sent.messageID = u"reply-2@wrenstudio.example"_qs;
    sent.from = me;
    sent.to = {address(u"Maya Chen"_qs, u"maya@wrenstudio.example"_qs)};
    sent.subject = u"Re: Deck for Friday"_qs;
    sent.preview = u"Sure, I will look tonight."_qs;
    // Dated 600 s after the colleague's message it answers.
    sent.date = store.fixedNow - day + 600;
    sent.seen = true;
}

} // namespace SampleMailbox
