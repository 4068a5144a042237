/*
 * Tests Drafter against a Desk that stands in for the store through an Outlet of callbacks: a
 * message table, accounts, held and stored bodies, engine checks and a coroutine download, plus
 * recorders for opened composers and toasts. Each test builds a Desk, edits its maps, calls reply,
 * editDraft, draftForEditing or compose, and then reads the recorders. Downloads suspend on a 1 ms
 * timer, so results arrive through the event loop and the tests wait with QTRY_COMPARE. The Outlet
 * lambdas capture the Desk's address, so a Desk must stay in place while its Drafter lives.
 */
#include "Drafter.h"
#include "HTMLText.h"
#include "StoreFixtures.h"

#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

// Lets std::optional<MessageBody> serve as a QTest data column in editDraft_data and
// draftForEditing_data.
Q_DECLARE_METATYPE(std::optional<MessageBody>)

// The drafter without a store: where replying from the reader leads, which body a reopened draft
// starts from and when it says it cannot open one, what a reopened draft carries, and downloads that end
// after the drafter is gone.
class tst_Drafter : public QObject {
    Q_OBJECT

private slots:
    void replyFromTheReader_data();
    void replyFromTheReader();
    void editDraft_data();
    void editDraft();
    void draftForEditing_data();
    void draftForEditing();
    void aReopenedDraftAnswersItsOwnAccountsMessage();
    void nothingOpensOnceTheDrafterIsGone_data();
    void nothingOpensOnceTheDrafterIsGone();
};

namespace {

const QString inbox = u"INBOX"_qs;
const QString drafts = u"Drafts"_qs;
// Compared exactly against the recorded toasts, so the text must match what Drafter raises
// character for character.
const QString downloadFailed = u"Couldn't open the draft: it didn't download. Check the connection and try again."_qs;
const QString noFullDraft = u"Couldn’t open the full draft. Check the connection and try again."_qs;

// Sets loadError only when asked; editDraft_data relies on such a body counting as no body at all.
MessageBody textBody(const QString &text, bool failed = false)
{
    MessageBody body;
    body.text = text;
    if (failed)
        body.loadError = true;
    return body;
}

// The world a drafter reads, and what it did there. "work" has an engine, "home" has none, "sample" is
// a sample account.
struct Desk {
    MessageTable messages;
    QList<Account> accounts;
    // In-memory bodies: what the held-body callback answers, and where both downloads and bodies
    // kept from disk end up.
    QHash<QString, MessageBody> held;
    // Bodies on disk, answered by the stored-body callback; the Desk itself never writes here.
    QHash<QString, MessageBody> stored;
    QSet<QString> engines{u"work"_qs};
    // What the account's engine gives; none: nothing came.
    std::optional<MessageBody> downloaded;
    // Counts downloads that reached their end, even after the Drafter is destroyed; tests wait on
    // it.
    int downloadsEnded = 0;
    // Text of each body the Drafter handed back to keep after reading it from disk.
    QStringList keptFromDisk;
    // One entry per composer opened, with the draft fields it restores when there are any.
    QList<std::pair<ComposeRequest, std::optional<OutgoingMessage>>> opened;
    QStringList toasts;
    // Held by pointer so nothingOpensOnceTheDrafterIsGone can destroy it while a download is still
    // running.
    std::unique_ptr<Drafter> drafter;

    Desk()
    {
        Account sample = StoreFixtures::account(u"sample"_qs, u"noor@sample.example"_qs);
        sample.isDemo = true;
        accounts = {StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs),
                    StoreFixtures::account(u"home"_qs, u"noor@home.example"_qs), sample};
        // Built after the accounts, since its Outlet reads them through this Desk.
        drafter = std::make_unique<Drafter>(outlet());
    }

    // Returns a copy: callers that change the summary must insert it again, as replyFromTheReader
    // does.
    MessageSummary add(const QString &accountID, const QString &folder, std::uint32_t uid)
    {
        MessageSummary message = StoreFixtures::message(accountID, folder, uid, 1'700'000'000);
        // The sample-account row of editDraft expects a composer opened with this preview as its
        // text.
        message.preview = u"The preview"_qs;
        messages.insert(message.id, message);
        return message;
    }

    // A download suspends once, as the store's does, and keeps what came.
    static QCoro::Task<std::optional<MessageBody>> download(Desk *desk, QString id)
    {
        // Suspends so the result never comes back inline; without it, QTRY waits and destroying
        // the Drafter mid-download would not be exercised.
        co_await QCoro::sleepFor(1ms);
        ++desk->downloadsEnded;
        // Only a real result is held, but the optional is returned unchanged, including a body
        // whose loadError is set.
        if (desk->downloaded)
            desk->held.insert(id, *desk->downloaded);
        co_return desk->downloaded;
    }

    // Callbacks are given positionally. Paths equal to Drafts get the drafts role and UIDVALIDITY
    // 41, and every other path gets inbox and 7; any address starting with noor@ counts as the
    // user's own; the clock is fixed at 1.8e9, which draftForEditing expects as sendAt.
    Drafter::Outlet outlet()
    {
        return {
            [this]() -> const MessageTable & { return messages; },
            [this]() -> const QList<Account> & { return accounts; },
            [this](const QString &accountID) -> const Account * {
                for (const Account &each : accounts) {
                    if (each.id == accountID)
                        return &each;
                }
                return nullptr;
            },
            [](const MessageSummary &message) {
                return message.folderRawPath == drafts ? FolderRole::drafts : FolderRole::inbox;
            },
            [](const MessageSummary &message) -> quint32 { return message.folderRawPath == drafts ? 41 : 7; },
            [](const MailAddress &address) { return address.email.startsWith(u"noor@"); },
            [] { return std::optional<QString>(); },
            []() -> const Account * { return nullptr; },
            [] { return QList<QString>(); },
            [this](const QString &id) -> const MessageBody * {
                const auto found = held.constFind(id);
                // Points into the hash, so it holds only until the held map changes.
                return found == held.cend() ? nullptr : &*found;
            },
            [this](const QString &id) -> std::optional<MessageBody> {
                const auto found = stored.constFind(id);
                return found == stored.cend() ? std::nullopt : std::optional(*found);
            },
            [this](const QString &id, const MessageBody &body) {
                // Records the text before holding the body, so keptFromDisk shows which stored
                // body was taken over.
                keptFromDisk.append(*body.text);
                held.insert(id, body);
            },
            [this](const QString &accountID) { return engines.contains(accountID); },
            [this](const QString &id) { return download(this, id); },
            [] { return 1'800'000'000.0; },
            [this](const ComposeRequest &request, const std::optional<OutgoingMessage> &restoring) {
                opened.append({request, restoring});
            },
            [this](const QString &message, const QString &, double) { toasts.append(message); }};
    }
};

} // namespace

void tst_Drafter::replyFromTheReader_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("flagged");
    QTest::addColumn<bool>("readerShows");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("typed");
    // "card", else the kind of composer opened: "reply", "replyAll", "draft".
    QTest::addColumn<QString>("expected");

    // Reader shown, no flag, Inbox: the Drafter returns a card instead of opening a composer.
    QTest::newRow("reader shows: the inline card") << inbox << false << true << false << QString() << u"card"_qs;
    QTest::newRow("reply all keeps what was typed into the card")
        << inbox << false << true << true << u"Half a thought"_qs << u"card"_qs;
    QTest::newRow("reader hidden: a composer window") << inbox << false << false << false << QString()
                                                      << u"reply"_qs;
    QTest::newRow("reader hidden, reply all") << inbox << false << false << true << QString() << u"replyAll"_qs;
    // The isDraft flag alone makes the message reopen as a draft, even from Inbox.
    QTest::newRow("a flagged draft reopens instead") << inbox << true << true << false << QString() << u"draft"_qs;
    QTest::newRow("a message in Drafts reopens instead, reader or not")
        << drafts << false << false << true << QString() << u"draft"_qs;
}

void tst_Drafter::replyFromTheReader()
{
    QFETCH(QString, folder);
    QFETCH(bool, flagged);
    QFETCH(bool, readerShows);
    QFETCH(bool, all);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    Desk desk;
    MessageSummary message = desk.add(u"work"_qs, folder, 5);
    message.isDraft = flagged;
    // add returned a copy, so the flagged state must be written back into the table.
    desk.messages.insert(message.id, message);
    desk.held.insert(message.id, textBody(u"Body"_qs));
    std::optional<InlineReplyRequest> open;
    // A null typed string means no card is open; otherwise the open card's text must survive while
    // its reply-all choice follows the new request.
    if (!typed.isNull())
        open = InlineReplyRequest{false, typed};

    const std::optional<InlineReplyRequest> card = desk.drafter->reply(message, all, readerShows, open);

    if (expected == u"card") {
        QCOMPARE(card, std::optional(InlineReplyRequest{all, typed}));
        QVERIFY(desk.opened.isEmpty());
        return;
    }
    QVERIFY(!card);
    QCOMPARE(desk.opened.size(), 1);
    const auto &[request, restoring] = desk.opened.first();
    const ComposeRequest::Kind kind = expected == u"draft"   ? ComposeRequest::Kind::draft
                                      : expected == u"reply" ? ComposeRequest::Kind::reply
                                                             : ComposeRequest::Kind::replyAll;
    QCOMPARE(request.kind, kind);
    // A reopened draft carries its own fields; a reply names the message it answers.
    QCOMPARE(bool(restoring), kind == ComposeRequest::Kind::draft);
    // A reopened draft leaves messageID empty because restoring carries its fields; replies name
    // the message they answer.
    QCOMPARE(request.messageID, kind == ComposeRequest::Kind::draft ? std::nullopt : std::optional(message.id));
}

void tst_Drafter::editDraft_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<std::optional<MessageBody>>("held");
    QTest::addColumn<std::optional<MessageBody>>("stored");
    QTest::addColumn<std::optional<MessageBody>>("downloaded");
    // The text the composer starts from; none: no composer.
    QTest::addColumn<QString>("opensWith");
    QTest::addColumn<QString>("keptFromDisk");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<QString>("toast");

    const std::optional<MessageBody> none;
    const std::optional held(textBody(u"Held"_qs));
    const std::optional stored(textBody(u"Stored"_qs));
    const std::optional downloaded(textBody(u"Downloaded"_qs));
    // Text that looks like an error page, with loadError set: the failed case for held, stored and
    // downloaded bodies alike.
    const std::optional failed(textBody(u"This message couldn't be loaded."_qs, true));

    QTest::newRow("held: opens at once, nothing read") << u"work"_qs << held << stored << downloaded << u"Held"_qs
                                                       << QString() << 0 << QString();
    // A held body that failed gives way to the stored one, which is then kept, and nothing is
    // downloaded.
    QTest::newRow("failed download held, body on disk: the stored one is kept and opened")
        << u"work"_qs << failed << stored << downloaded << u"Stored"_qs << u"Stored"_qs << 0 << QString();
    QTest::newRow("failed body on disk is no body: downloaded")
        << u"work"_qs << none << failed << downloaded << u"Downloaded"_qs << QString() << 1 << QString();
    QTest::newRow("download fails: says so, no composer")
        << u"work"_qs << none << none << failed << QString() << QString() << 1 << downloadFailed;
    QTest::newRow("download gives nothing: says so, no composer")
        << u"work"_qs << none << none << none << QString() << QString() << 1 << downloadFailed;
    // The home account has no engine, so even a failed held body cannot be replaced, and the toast
    // differs from the download failure.
    QTest::newRow("real account without an engine: says so, no composer")
        << u"home"_qs << failed << none << none << QString() << QString() << 0 << noFullDraft;
    QTest::newRow("sample account without a body: opens from the summary")
        << u"sample"_qs << none << none << none << u"The preview"_qs << QString() << 0 << QString();
}

void tst_Drafter::editDraft()
{
    QFETCH(QString, account);
    QFETCH(std::optional<MessageBody>, held);
    QFETCH(std::optional<MessageBody>, stored);
    QFETCH(std::optional<MessageBody>, downloaded);
    QFETCH(QString, opensWith);
    QFETCH(QString, keptFromDisk);
    QFETCH(int, downloads);
    QFETCH(QString, toast);

    Desk desk;
    const MessageSummary draft = desk.add(account, drafts, 8);
    if (held)
        desk.held.insert(draft.id, *held);
    if (stored)
        desk.stored.insert(draft.id, *stored);
    desk.downloaded = downloaded;

    desk.drafter->editDraft(draft.id);
    // An id the table lacks must leave no trace: the counts below would catch any toast, composer
    // or download it caused.
    desk.drafter->editDraft(u"unknown"_qs);

    // With zero expected downloads this passes at once, so those rows also show that the composer
    // or toast came without waiting.
    QTRY_COMPARE(desk.downloadsEnded, downloads);
    QCOMPARE(desk.keptFromDisk, keptFromDisk.isNull() ? QStringList() : QStringList(keptFromDisk));
    QCOMPARE(desk.toasts, toast.isNull() ? QStringList() : QStringList(toast));
    QCOMPARE(desk.opened.size(), opensWith.isNull() ? 0 : 1);
    if (opensWith.isNull())
        return;
    const auto &[request, restoring] = desk.opened.first();
    QCOMPARE(request.kind, ComposeRequest::Kind::draft);
    QVERIFY(restoring);
    QCOMPARE(restoring->text, opensWith);
    // Taken from the UID given to add.
    QCOMPARE(restoring->draftUID, std::optional<std::uint32_t>(8));
}

void tst_Drafter::draftForEditing_data()
{
    QTest::addColumn<std::optional<MessageBody>>("body");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<MailAddress>>("bcc");

    const QList<MailAddress> fromSummary{MailAddress{QString(), u"kept@else.example"_qs}};
    MessageBody full;
    // Expected HTML keeps only the body's inner markup, with the head and script removed.
    full.html = u"<html><head><title>t</title></head><body><p>Half written</p><script>x()</script></body></html>"_qs;
    full.text = u"Half written"_qs;
    // The header name's odd case checks that Bcc is matched without regard to case, and that the
    // name and address are parsed apart.
    full.headers = {HeaderField{u"To"_qs, u"ada@sender.example"_qs},
                    HeaderField{u"bCC"_qs, u"Hidden <hidden@else.example>"_qs}};
    MessageBody textOnly = textBody(u"Plain & short"_qs);

    QTest::newRow("stored Bcc header over the summary's, any case; HTML stripped")
        << std::optional(full) << u"<p>Half written</p>"_qs << u"Half written"_qs
        << QList<MailAddress>{MailAddress{u"Hidden"_qs, u"hidden@else.example"_qs}};
    QTest::newRow("text only: HTML made from it, the summary's Bcc")
        << std::optional(textOnly) << HTMLText::fromText(u"Plain & short"_qs) << u"Plain & short"_qs << fromSummary;
    QTest::newRow("no body: the preview") << std::optional<MessageBody>() << HTMLText::fromText(u"The preview"_qs)
                                          << u"The preview"_qs << fromSummary;
}

void tst_Drafter::draftForEditing()
{
    QFETCH(std::optional<MessageBody>, body);
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QList<MailAddress>, bcc);

    Desk desk;
    MessageSummary draft = desk.add(u"work"_qs, drafts, 12);
    // The summary's Bcc, used whenever the body carries no Bcc header.
    draft.bcc = {MailAddress{QString(), u"kept@else.example"_qs}};
    draft.subject = u"Plans"_qs;

    const OutgoingMessage message = desk.drafter->draftForEditing(draft, body);

    QCOMPARE(message.html, html);
    QCOMPARE(message.text, text);
    QCOMPARE(message.bcc, bcc);
    QCOMPARE(message.accountID, u"work"_qs);
    QCOMPARE(message.subject, u"Plans"_qs);
    QCOMPARE(message.draftUID, std::optional<std::uint32_t>(12));
    // The UID names the draft only under its folder's UIDVALIDITY, which goes with it.
    QCOMPARE(message.draftUIDValidity, std::optional<std::uint32_t>(41));
    QCOMPARE(message.sendAt, 1'800'000'000.0);
}

void tst_Drafter::aReopenedDraftAnswersItsOwnAccountsMessage()
{
    Desk desk;
    // The same Message-ID reached two accounts; the draft answers the copy in its own.
    MessageSummary elsewhere = desk.add(u"home"_qs, inbox, 1);
    MessageSummary answered = desk.add(u"work"_qs, inbox, 2);
    // Both copies share one Message-ID, and both are written back since add returned copies.
    elsewhere.messageID = answered.messageID = u"plans@sender.example"_qs;
    desk.messages.insert(elsewhere.id, elsewhere);
    desk.messages.insert(answered.id, answered);
    MessageSummary draft = desk.add(u"work"_qs, drafts, 3);
    draft.inReplyTo = answered.messageID;
    draft.references = {answered.messageID};

    const OutgoingMessage message = desk.drafter->draftForEditing(draft, std::nullopt);
    QCOMPARE(message.replyToMessageID, std::optional(answered.id));
    QCOMPARE(message.inReplyTo, draft.inReplyTo);
    QCOMPARE(message.references, draft.references);

    // With no account "other" in the table, no copy matches and replyToMessageID is empty.
    draft.accountID = u"other"_qs;
    QCOMPARE(desk.drafter->draftForEditing(draft, std::nullopt).replyToMessageID, std::nullopt);
}

void tst_Drafter::nothingOpensOnceTheDrafterIsGone_data()
{
    QTest::addColumn<bool>("reopening");
    QTest::newRow("a reply waiting for its body") << false;
    QTest::newRow("a draft waiting for its body") << true;
}

void tst_Drafter::nothingOpensOnceTheDrafterIsGone()
{
    QFETCH(bool, reopening);

    Desk desk;
    const MessageSummary message = desk.add(u"work"_qs, reopening ? drafts : inbox, 4);
    desk.downloaded = textBody(u"Downloaded"_qs);
    if (reopening)
        desk.drafter->editDraft(message.id);
    else
        desk.drafter->compose(ComposeRequest::Kind::reply, message.id);
    // A reply shows a loading toast at once while it waits for the body; reopening a draft shows
    // none.
    QCOMPARE(desk.toasts, reopening ? QStringList() : QStringList(u"Loading the message…"_qs));

    // Destroyed while the download is still suspended; the Desk outlives it, so the coroutine's
    // Desk pointer stays valid.
    desk.drafter.reset();
    QTRY_COMPARE(desk.downloadsEnded, 1);
    // The download finished, yet no composer may open for a Drafter that no longer exists.
    QVERIFY(desk.opened.isEmpty());
}

QTEST_GUILESS_MAIN(tst_Drafter)
#include "tst_Drafter.moc"
