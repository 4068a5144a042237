/*
 * Builds fixed sample records for the model tests. Each function returns a fresh value and no
 * state is shared between them. The full variants fill every field with edge values: integer
 * maxima, negative numbers, sizes a double cannot hold exactly, embedded NUL bytes, and text with
 * quotes, tabs, emoji and non-ASCII letters. The bare variants set only the identifying fields and
 * leave the rest at their defaults. Samples refer to one another by id ("acct", "L1", "SF-1",
 * "SIG-1"), so tests can combine them into one consistent set.
 */
#include "ModelSamples.h"

namespace ModelSamples {

MailAddress address()
{
    // The display name holds both double quotes and non-ASCII letters, so any code that formats or
    // parses the address meets both in one name.
    return {u"Zoë \"Z\" Brontë"_qs, u"zoe@example.org"_qs};
}

Attachment fullAttachment()
{
    // Every slot is filled here, including a file name with a space and a non-ASCII letter in both
    // the name and the path.
    return {u"5C1B7B2E-7F0E-4B55-9C44-2A8E1D3F0A11"_qs, u"Pläne 2026.pdf"_qs, u"application/pdf"_qs, 48213,
            u"part1.abc@example.org"_qs, true, u"/tmp/Wrenfield/attachments/Pläne 2026.pdf"_qs};
}

Attachment bareAttachment()
{
    // Zero size, a false flag and both std::nullopt slots give the opposite of fullAttachment in
    // every optional field.
    return {u"A0A0A0A0-0000-4000-8000-000000000001"_qs, u"notes.txt"_qs, u"text/plain"_qs, 0, std::nullopt, false,
            std::nullopt};
}

Account fullAccount()
{
    Account account;
    account.id = u"8D3E1C7A-1111-4222-8333-944455556666"_qs;
    account.name = u"Work"_qs;
    account.email = u"ana@example.com"_qs;
    account.senderName = u"Ana Pérez"_qs;
    account.provider = ProviderKind::fastmail;
    account.imap = {u"imap.example.com"_qs, 993, Security::tls};
    account.smtp = {u"smtp.example.com"_qs, 587, Security::starttls};
    account.username = u"ana@example.com"_qs;
    account.auth = AuthKind::oauth2;
    account.isDemo = false;
    account.inAllInboxes = false;
    // The second alias has a null QString name, so a missing name is covered as well as a present
    // one.
    account.aliases = {{u"Ana"_qs, u"ana+lists@example.com"_qs}, {QString(), u"a@example.net"_qs}};
    // The explicit length 10 keeps the embedded NUL and the trailing 0xFF byte; without it,
    // QByteArray would stop copying at the NUL.
    account.profilePhoto = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    account.signatureID = u"SIG-1"_qs;
    // A negative value, so any encoding of this field must keep the sign.
    account.colorIndex = -3;
    // The sent path holds brackets and a space; the archive path matches the folder selection
    // built in everySelection.
    account.roleOverrides = {{u"archive"_qs, u"Archives/2026"_qs}, {u"sent"_qs, u"[Gmail]/Sent Mail"_qs}};
    // The .25 fraction is exact in binary, so an exact round trip must give back this very double.
    account.createdAt = 1700000000.25;
    return account;
}

Account bareAccount()
{
    Account account;
    account.id = u"demo-1"_qs;
    account.name = u"Demo"_qs;
    account.email = u"demo@example.com"_qs;
    account.provider = ProviderKind::imap;
    // Plain ports and Security::none differ from fullAccount in every server setting.
    account.imap = {u"imap.example.com"_qs, 143, Security::none};
    account.smtp = {u"smtp.example.com"_qs, 25, Security::none};
    account.username = u"demo"_qs;
    account.isDemo = true;
    // Zero time, so a reader cannot treat 0 as missing.
    account.createdAt = 0;
    return account;
}

Folder folder()
{
    // The raw path and the display path differ, and the display one has a non-ASCII letter;
    // 4294967295u and 18446744073709551615ull are the largest 32-bit and 64-bit unsigned values.
    return {u"acct"_qs, u"INBOX/&AMQ-rger"_qs, u"INBOX/Ärger"_qs, u"/"_qs, FolderRole::other, true, 3, 1200,
            4294967295u, 17, 18446744073709551615ull};
}

MessageSummary fullSummary()
{
    MessageSummary s;
    // The id joins account, folder and uid with U+0001 separators, matching accountID,
    // folderRawPath and uid set below.
    s.id = u"acct\u0001INBOX\u000142"_qs;
    s.accountID = u"acct"_qs;
    s.folderRawPath = u"INBOX"_qs;
    s.uid = 42;
    s.messageID = u"abc@example.org"_qs;
    s.inReplyTo = u"root@example.org"_qs;
    s.references = {u"root@example.org"_qs, u"mid@example.org"_qs};
    s.from = address();
    s.to = {{u"Bo"_qs, u"bo@example.com"_qs}};
    s.cc = {{QString(), u"cc@example.com"_qs}, {u"Çelik, Ayşe"_qs, u"ayse@example.com.tr"_qs}};
    s.bcc = {};
    s.replyTo = {{QString(), u"reply@example.org"_qs}};
    // JSON needs the quotes, the tab and the backslash escaped. The emoji lies outside the Basic
    // Multilingual Plane, so QString holds it as a surrogate pair.
    s.subject = u"Re: Lunch 🍜 \"today\"\ttab\\slash"_qs;
    s.preview = u"Line one\nline two"_qs;
    s.date = 1700000000.5;
    s.seen = true;
    s.flagged = true;
    s.answered = false;
    s.isDraft = false;
    s.hasAttachments = true;
    // This is 2^53 + 1, the smallest positive integer a double cannot hold, so any pass through a
    // double would turn it into 9007199254740992.
    s.size = 9007199254740993;
    s.category = InboxCategory::promotions;
    s.labelIDs = {u"L1"_qs};
    s.gmailLabels = {u"Receipts"_qs, u"Travel/2026"_qs};
    s.listUnsubscribe = u"<mailto:leave@example.org>"_qs;
    s.oneClickUnsubscribe = true;
    s.code = u"482913"_qs;
    s.magicLink = u"https://example.org/login?t=1"_qs;
    s.important = true;
    s.pinned = true;
    s.needsReply = true;
    // 86400 seconds after the created-at value used elsewhere.
    s.snoozedUntil = 1700086400.0;
    s.trackersBlocked = 2;
    s.isNewSender = true;
    return s;
}

MessageSummary bareSummary()
{
    MessageSummary s;
    s.id = u"pending-1"_qs;
    s.accountID = u"acct"_qs;
    s.folderRawPath = u"Sent"_qs;
    // A null-QString name; uid, flags and every other field stay at their defaults.
    s.from = {QString(), u"me@example.com"_qs};
    s.date = 1699999999.0;
    return s;
}

MessageBody fullBody()
{
    MessageBody body;
    body.html = u"<p>Hello <img src=\"data:image/png;base64,AAAA\"></p>"_qs;
    body.text = u"Hello"_qs;
    body.attachments = {fullAttachment(), bareAttachment()};
    // A header whose value is a null QString.
    body.headers = {{u"From"_qs, u"Zoë <zoe@example.org>"_qs}, {u"X-Empty"_qs, QString()}};
    body.remoteImageCount = 4;
    body.trackerCount = 1;
    body.rawSize = 123456;
    body.language = u"de"_qs;
    body.loadError = false;
    return body;
}

MessageBody bareBody()
{
    // Every field is left at its default value.
    return MessageBody{};
}

OutgoingMessage fullOutgoing()
{
    OutgoingMessage m;
    m.id = u"OUT-1"_qs;
    m.accountID = u"acct"_qs;
    m.from = {u"Ana"_qs, u"ana@example.com"_qs};
    m.to = {address()};
    m.cc = {{QString(), u"cc@example.com"_qs}};
    m.bcc = {{QString(), u"bcc@example.com"_qs}};
    m.subject = u"Plans"_qs;
    m.html = u"<p>Hi</p>"_qs;
    m.text = u"Hi"_qs;
    m.attachments = {fullAttachment()};
    m.inReplyTo = u"root@example.org"_qs;
    m.references = {u"root@example.org"_qs};
    m.sendAt = 1700000010.75;
    // Largest 32-bit unsigned UID.
    m.draftUID = 4294967295u;
    m.draftUIDValidity = 1700000000u;
    // Reuses fullSummary's id, so a reply can be linked to that sample.
    m.replyToMessageID = u"acct\u0001INBOX\u000142"_qs;
    m.remindIfNoReplyBy = 1700600000.0;
    m.isScheduled = true;
    m.deliveryError = u"The server refused the recipient."_qs;
    m.archiveOnSend = false;
    m.messageID = u"6F1C.1700000010@example.com"_qs;
    m.submission = OutgoingMessage::Submission::possiblyAccepted;
    return m;
}

OutgoingMessage bareOutgoing()
{
    OutgoingMessage m;
    m.id = u"OUT-2"_qs;
    m.accountID = u"acct"_qs;
    m.from = {QString(), u"ana@example.com"_qs};
    m.sendAt = 1700000000.0;
    return m;
}

ActivityItem activity()
{
    // The .125 fraction is still exact in binary; the last field is another U+0001-joined message
    // id.
    return {u"ACT-1"_qs, ActivityItem::Kind::unsubscribed, u"Unsubscribed"_qs, QString(), 1700000000.125,
            u"acct\u0001INBOX\u00017"_qs};
}

SignInCode signInCode()
{
    return {u"acct\u0001INBOX\u00019"_qs, u"Example Bank"_qs, u"771204"_qs, std::nullopt, 1700000000.0};
}

MailLabel label()
{
    return {u"L1"_qs, u"Work"_qs, 689407};
}

SmartFolder smartFolder()
{
    // Three rules, one each for contains, equals and notContains; the hasAttachment rule compares
    // against a null value.
    return {u"SF-1"_qs,
            u"Invoices"_qs,
            false,
            {{u"R1"_qs, SmartRule::Field::from, SmartRule::Op::contains, u"billing"_qs},
             {u"R2"_qs, SmartRule::Field::hasAttachment, SmartRule::Op::equals, QString()},
             {u"R3"_qs, SmartRule::Field::category, SmartRule::Op::notContains, u"social"_qs}}};
}

Workspace workspace()
{
    // The account ids are out of alphabetical order, so any reordering on a round trip shows up.
    return {u"WS-1"_qs, u"Clients"_qs, WorkspaceTint::graphite, {u"acct-b"_qs, u"acct-a"_qs}};
}

Template templateRecord()
{
    // The quoted display name holds a comma, so splitting the recipient text naively on commas
    // would cut Doe and Jane apart.
    return {u"T-1"_qs, u"Intro"_qs, u"Hello"_qs, u"Hi,\n\nNice to meet you."_qs,
            u"\"Doe, Jane\" <jane@example.com>, bo@example.org"_qs};
}

Signature signature()
{
    return {u"SIG-1"_qs, u"Formal"_qs, u"<b>Ana</b>"_qs, true};
}

Note note()
{
    return {u"N-1"_qs, u"Ideas"_qs, u"• one\n• two"_qs, 1700000000.5, true};
}

AppSettings changedSettings()
{
    AppSettings s;
    s.appearance = AppearanceMode::system;
    // 0xFFFFFF is the largest 24-bit value.
    s.accentHex = 0xFFFFFF;
    s.sidebarWidth = 250.5;
    s.textSize = TextSizeChoice::extraLarge;
    s.unreadStyle = UnreadStyle::dotAndHighlight;
    s.hiddenSmartBoxes = {SmartBox::travel, SmartBox::codes};
    s.rememberImageSenders = {u"news@example.org"_qs};
    s.translateTo = u"zh-Hans"_qs;
    s.blockedSenders = {u"@spam.example"_qs};
    // A negative value, so the sign must survive.
    s.undoSendSeconds = -5;
    s.defaultSignatureID = u"SIG-1"_qs;
    s.countUnreadIn = {InboxCategory::primary, InboxCategory::updates};
    s.senderTabs = {{u"shop@example.com"_qs, InboxCategory::promotions}, {u"bo@example.com"_qs, InboxCategory::primary}};
    s.aiProvider = AIProvider::opencode;
    s.cliModels = {{u"codex"_qs, u"o4"_qs}};
    s.summaryKind = SummaryKind::points;
    s.shortcutScheme = ShortcutScheme::gmail;
    s.keepMonths = 12;
    s.demoMode = false;
    return s;
}

QList<MailboxSelection> everySelection()
{
    QList<MailboxSelection> all;
    // Only the kinds for which unified returns a value are kept, so the list covers exactly the
    // unified mailboxes the enum allows.
    for (MailboxSelection::Case kind : allCases<MailboxSelection::Case>()) {
        if (auto unified = MailboxSelection::unified(kind))
            all.append(*unified);
    }
    // One selection of each other form follows, with ids that match the samples above.
    all.append(MailboxSelection::label(u"L1"_qs));
    all.append(MailboxSelection::smart(u"SF-1"_qs));
    all.append(MailboxSelection::box(SmartBox::codes));
    all.append(MailboxSelection::folder(u"acct"_qs, u"Archives/2026"_qs));
    all.append(MailboxSelection::accountInbox(u"acct"_qs));
    return all;
}

} // namespace ModelSamples
