/*
 * Tests Membership, which decides which messages each mailbox selection holds. selectionHolds and
 * filters judge messages against MatchContexts built by hand in context(), so no store is
 * involved. contextFollowsScopeAndFocus and lookupsFollowTheirRevision build a Membership over
 * World, whose Source lambdas read World's own fields. They check the context, sidebar accounts
 * and focused account it derives, and check that the role table is read again only after
 * lookupsRev changes. rolesRead counts every read of that table.
 */
#include "Membership.h"

#include <QtTest>

#include <functional>

// Registered so QTest data columns can carry these types.
Q_DECLARE_METATYPE(MailboxSelection)
Q_DECLARE_METATYPE(MessageSummary)
Q_DECLARE_METATYPE(ListFilter)

// Which messages each selection holds, judged on hand-made contexts without a store, and the contexts and
// look-up tables the part makes from what its Source reads.
class tst_Membership : public QObject
{
    Q_OBJECT

private slots:
    void selectionHolds_data();
    void selectionHolds();
    void filters_data();
    void filters();
    void contextFollowsScopeAndFocus_data();
    void contextFollowsScopeAndFocus();
    void lookupsFollowTheirRevision();
};

namespace {

// The fixed clock both the contexts and the Source report; snooze times and dates are offsets from
// it.
constexpr double now = 1'000'000;

// Accounts "a" and "b" shown, "b" left out of All Inboxes; "c" is outside the scope. Folders not in the
// table have no role.
Membership::RoleTable roleTable()
{
    // Keyed by account and then by raw path; a path missing here comes back as FolderRole::other,
    // as lookupsFollowTheirRevision shows for "Projects".
    Membership::RoleTable roles;
    roles[u"a"_qs] = { { u"INBOX"_qs, FolderRole::inbox }, { u"Archive"_qs, FolderRole::archive },
        { u"All"_qs, FolderRole::all }, { u"Sent"_qs, FolderRole::sent }, { u"Drafts"_qs, FolderRole::drafts },
        { u"Spam"_qs, FolderRole::spam }, { u"Trash"_qs, FolderRole::trash } };
    // Accounts b and c have only an inbox, so their other mail has no role.
    roles[u"b"_qs] = { { u"INBOX"_qs, FolderRole::inbox } };
    roles[u"c"_qs] = { { u"INBOX"_qs, FolderRole::inbox } };
    return roles;
}

MessageSummary mail(
    const QString &folder, const std::function<void(MessageSummary &)> &change = {}, const QString &account = u"a"_qs)
{
    MessageSummary message;
    // The id joins account and folder, so mail(u"INBOX") gets "a/INBOX". A test that needs two
    // messages in one folder must tell them apart some other way.
    message.id = account + u'/' + folder;
    message.accountID = account;
    message.folderRawPath = folder;
    message.from.email = u"ada@x.example"_qs;
    message.subject = u"Hello"_qs;
    // A minute before the clock, so the message is never dated in the future.
    message.date = now - 60;
    // Applied last, so a change can override any default set above, the account included.
    if (change)
        change(message);
    return message;
}

// The contexts the table names: "plain" shows accounts a and b; "focused" has account a in focus within
// them; "vipFilter" narrows the VIPs to one; "showSnoozed" leaves snoozed mail in the inbox.
Membership::MatchContext context(const QString &name)
{
    Membership::MatchContext context;
    context.scope = { u"a"_qs, u"b"_qs };
    // Copied before "focused" narrows scope, so that context keeps a and b in workspaceScope while
    // scope holds only a; the row where focus leaves the workspace's folders rests on this.
    context.workspaceScope = context.scope;
    // Account b stays reachable through its own inbox and folders; only the unified views leave it
    // out.
    context.hiddenFromAll = { u"b"_qs };
    if (name == u"focused") {
        context.scope = { u"a"_qs };
        context.hiddenFromAll.clear();
    }
    context.roles = roleTable();
    context.blocked = { u"pest@x.example"_qs, u"@spam.example"_qs };
    context.vips = { u"vip@x.example"_qs, u"other@x.example"_qs };
    if (name == u"vipFilter")
        context.vipFilter = u"other@x.example"_qs;
    // True only in the "showSnoozed" context, so every other context hides snoozed inbox mail.
    context.showSnoozed = name == u"showSnoozed";
    SmartFolder smart;
    smart.id = u"sf"_qs;
    // Only "sf" exists, so a selection naming any other smart folder holds nothing.
    context.smartFolders = { smart };
    context.now = now;
    return context;
}

// A Source over fields of its own: the smart folder "sf" holds mail with the subject "match", and mail with
// the subject "Sign-in alert" is about security.
struct World
{
    // The revision Membership checks before reusing its cached look-ups;
    // lookupsFollowTheirRevision bumps it after the Membership is built and expects the change to
    // be seen.
    std::int64_t lookupsRev = 1;
    Membership::RoleTable roles = roleTable();
    // Counts how often the Source's role reader runs, so the test can tell a cached table from one
    // read again.
    int rolesRead = 0;
    QList<Account> accounts;
    QList<Workspace> workspaces;
    std::optional<QString> workspaceID;
    std::optional<QString> focusedAccountID;
    AppSettings settings;
    QList<QString> vips;
    std::optional<QString> vipFilter;
    QList<SmartFolder> smartFolders;
    ListFilter filter = ListFilter::none;

    World()
    {
        for (const QString &id : { u"a"_qs, u"b"_qs, u"c"_qs }) {
            Account account;
            account.id = id;
            // Only b is left out of All Inboxes; a and c are in.
            account.inAllInboxes = id != u"b";
            accounts.append(account);
        }
        Workspace workspace;
        workspace.id = u"w"_qs;
        // Workspace w holds a and b, so c is outside the workspace scope whenever w is active.
        workspace.accountIDs = { u"a"_qs, u"b"_qs };
        workspaces = { workspace };
        // A World starts inside w; tests clear or replace workspaceID to widen the scope.
        workspaceID = workspace.id;
    }

    Membership membership()
    {
        // The order of the arguments is the Source's field order, and each lambda reads this
        // World's fields.
        return Membership({ lookupsRev,
            [this] {
                ++rolesRead;
                return roles;
            },
            [this]() -> const QList<Account> & { return accounts; }, workspaces, workspaceID, focusedAccountID,
            settings, vips, vipFilter, smartFolders, filter, [] { return now; },
            [](const MessageSummary &message, const SmartFolder &folder) {
                return folder.id == u"sf" && message.subject == u"match";
            },
            [](const MessageSummary &message) -> std::optional<MailTopic> {
                if (message.subject == u"Sign-in alert")
                    return MailTopic::security;
                return std::nullopt;
            } });
    }
};

} // namespace

void tst_Membership::selectionHolds_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<MailboxSelection>("selection");
    QTest::addColumn<MessageSummary>("message");
    QTest::addColumn<bool>("held");

    // Snoozed an hour ahead counts as snoozed; a time one second past counts as the snooze being
    // over.
    const auto snoozed = [](MessageSummary &m) { m.snoozedUntil = now + 3600; };
    const auto woke = [](MessageSummary &m) { m.snoozedUntil = now - 1; };
    // Returns a setter, so a row can pick the sender in place.
    const auto from = [](const QString &address) { return [address](MessageSummary &m) { m.from.email = address; }; };
    const auto flagged = [](MessageSummary &m) { m.flagged = true; };
    const auto needsReply = [](MessageSummary &m) { m.needsReply = true; };
    const auto labelled = [](MessageSummary &m) { m.labelIDs = { u"L"_qs }; };
    const auto subject = [](const QString &text) { return [text](MessageSummary &m) { m.subject = text; }; };
    const auto all = MailboxSelection::allInboxes();
    const QString plain = u"plain"_qs;

    QTest::newRow("inbox mail") << plain << all << mail(u"INBOX"_qs) << true;
    QTest::newRow("archive is no inbox") << plain << all << mail(u"Archive"_qs) << false;
    // Account b is in scope but is hidden from All Inboxes.
    QTest::newRow("account left out of All Inboxes") << plain << all << mail(u"INBOX"_qs, {}, u"b"_qs) << false;
    // Account c is outside the context's scope entirely.
    QTest::newRow("account out of scope") << plain << all << mail(u"INBOX"_qs, {}, u"c"_qs) << false;
    QTest::newRow("snoozed inbox mail hides") << plain << all << mail(u"INBOX"_qs, snoozed) << false;
    QTest::newRow("snoozed inbox mail shown when asked")
        << u"showSnoozed"_qs << all << mail(u"INBOX"_qs, snoozed) << true;
    QTest::newRow("snooze over") << plain << all << mail(u"INBOX"_qs, woke) << true;
    QTest::newRow("blocked address") << plain << all << mail(u"INBOX"_qs, from(u"pest@x.example"_qs)) << false;
    QTest::newRow("blocked address in capitals")
        << plain << all << mail(u"INBOX"_qs, from(u"Pest@X.Example"_qs)) << false;
    QTest::newRow("blocked domain") << plain << all << mail(u"INBOX"_qs, from(u"ad@spam.example"_qs)) << false;
    QTest::newRow("blocked domain's subdomain")
        << plain << all << mail(u"INBOX"_qs, from(u"ad@sub.spam.example"_qs)) << true;
    // Blocking hides mail from the inbox view, the Snoozed view and smart boxes, but the archive
    // still shows it.
    QTest::newRow("blocked sender outside the inbox")
        << plain << MailboxSelection::allArchive() << mail(u"Archive"_qs, from(u"pest@x.example"_qs)) << true;

    // An account inbox selection shows b's mail even though b is hidden from All Inboxes.
    QTest::newRow("own inbox of an account left out")
        << plain << MailboxSelection::accountInbox(u"b"_qs) << mail(u"INBOX"_qs, {}, u"b"_qs) << true;
    QTest::newRow("another account's inbox")
        << plain << MailboxSelection::accountInbox(u"b"_qs) << mail(u"INBOX"_qs) << false;
    // The "focused" scope holds only a, so b's inbox mail leaves the unified view.
    QTest::newRow("focus narrows the unified views") << u"focused"_qs << all << mail(u"INBOX"_qs, {}, u"b"_qs) << false;
    // A named folder of b is still held under focus, because the folder is checked against
    // workspaceScope, which keeps a and b.
    QTest::newRow("focus leaves the workspace's folders")
        << u"focused"_qs << MailboxSelection::folder(u"b"_qs, u"INBOX"_qs) << mail(u"INBOX"_qs, {}, u"b"_qs) << true;
    QTest::newRow("folder without a role")
        << plain << MailboxSelection::folder(u"a"_qs, u"Work"_qs) << mail(u"Work"_qs) << true;
    // Account c is in the role table but not in workspaceScope, so its folders are never held.
    QTest::newRow("folder outside the workspace")
        << plain << MailboxSelection::folder(u"c"_qs, u"INBOX"_qs) << mail(u"INBOX"_qs, {}, u"c"_qs) << false;
    QTest::newRow("snoozed inbox mail hides from its folder too")
        << plain << MailboxSelection::folder(u"a"_qs, u"INBOX"_qs) << mail(u"INBOX"_qs, snoozed) << false;

    // The Snoozed view takes mail from any folder while its snooze lies ahead, and drops it once
    // the snooze is over.
    const auto snoozedView = MailboxSelection::snoozed();
    QTest::newRow("Snoozed: inbox mail") << plain << snoozedView << mail(u"INBOX"_qs, snoozed) << true;
    QTest::newRow("Snoozed: archived mail") << plain << snoozedView << mail(u"Archive"_qs, snoozed) << true;
    QTest::newRow("Snoozed: snooze over") << plain << snoozedView << mail(u"INBOX"_qs, woke) << false;
    QTest::newRow("Snoozed: blocked sender still hides") << plain << snoozedView
                                                         << mail(u"INBOX"_qs,
                                                                [](MessageSummary &m) {
                                                                    m.snoozedUntil = now + 3600;
                                                                    m.from.email = u"pest@x.example"_qs;
                                                                })
                                                         << false;

    // A label holds archived and spam mail but not trash; the mail must carry that exact label id.
    const auto label = MailboxSelection::label(u"L"_qs);
    QTest::newRow("label: archived") << plain << label << mail(u"Archive"_qs, labelled) << true;
    QTest::newRow("label: spam keeps it") << plain << label << mail(u"Spam"_qs, labelled) << true;
    QTest::newRow("label: not in trash") << plain << label << mail(u"Trash"_qs, labelled) << false;
    QTest::newRow("label: another label")
        << plain << MailboxSelection::label(u"M"_qs) << mail(u"Archive"_qs, labelled) << false;

    // Unlike labels, starred leaves out spam as well as trash.
    const auto starred = MailboxSelection::starred();
    QTest::newRow("starred: archived") << plain << starred << mail(u"Archive"_qs, flagged) << true;
    QTest::newRow("starred: not in spam") << plain << starred << mail(u"Spam"_qs, flagged) << false;
    QTest::newRow("starred: not in trash") << plain << starred << mail(u"Trash"_qs, flagged) << false;
    QTest::newRow("starred: unflagged") << plain << starred << mail(u"INBOX"_qs) << false;
    QTest::newRow("needs reply: sent") << plain << MailboxSelection::needsReply() << mail(u"Sent"_qs, needsReply)
                                       << true;
    QTest::newRow("needs reply: not in trash")
        << plain << MailboxSelection::needsReply() << mail(u"Trash"_qs, needsReply) << false;

    const auto vips = MailboxSelection::vips();
    // Matched in any case; VIPs cover the inbox and the "all" role, but not Sent.
    QTest::newRow("VIPs: inbox") << plain << vips << mail(u"INBOX"_qs, from(u"VIP@x.example"_qs)) << true;
    QTest::newRow("VIPs: all mail") << plain << vips << mail(u"All"_qs, from(u"vip@x.example"_qs)) << true;
    QTest::newRow("VIPs: not sent") << plain << vips << mail(u"Sent"_qs, from(u"vip@x.example"_qs)) << false;
    QTest::newRow("VIPs: someone else") << plain << vips << mail(u"INBOX"_qs) << false;
    QTest::newRow("VIPs: filtered to another")
        << u"vipFilter"_qs << vips << mail(u"INBOX"_qs, from(u"vip@x.example"_qs)) << false;
    QTest::newRow("VIPs: filtered to this one")
        << u"vipFilter"_qs << vips << mail(u"INBOX"_qs, from(u"other@x.example"_qs)) << true;

    // The scheduled selection holds no stored message, not even drafts.
    QTest::newRow("scheduled holds no stored mail")
        << plain << MailboxSelection::scheduled() << mail(u"Drafts"_qs) << false;
    QTest::newRow("all sent") << plain << MailboxSelection::allSent() << mail(u"Sent"_qs) << true;
    QTest::newRow("all drafts") << plain << MailboxSelection::allDrafts() << mail(u"Drafts"_qs) << true;
    QTest::newRow("all archive: archive") << plain << MailboxSelection::allArchive() << mail(u"Archive"_qs) << true;
    // The archive view also takes the "all" role.
    QTest::newRow("all archive: all mail") << plain << MailboxSelection::allArchive() << mail(u"All"_qs) << true;
    QTest::newRow("all archive: not the inbox")
        << plain << MailboxSelection::allArchive() << mail(u"INBOX"_qs) << false;
    QTest::newRow("all spam") << plain << MailboxSelection::allSpam() << mail(u"Spam"_qs) << true;
    QTest::newRow("all trash") << plain << MailboxSelection::allTrash() << mail(u"Trash"_qs) << true;
    QTest::newRow("all trash: out of scope")
        << plain << MailboxSelection::allTrash() << mail(u"Trash"_qs, {}, u"c"_qs) << false;

    // Smart folders use World's rule, and still leave out drafts, spam and snoozed inbox mail.
    const auto smart = MailboxSelection::smart(u"sf"_qs);
    QTest::newRow("smart folder: its rules") << plain << smart << mail(u"Archive"_qs, subject(u"match"_qs)) << true;
    QTest::newRow("smart folder: rules fail") << plain << smart << mail(u"Archive"_qs) << false;
    QTest::newRow("smart folder: no drafts") << plain << smart << mail(u"Drafts"_qs, subject(u"match"_qs)) << false;
    QTest::newRow("smart folder: no spam") << plain << smart << mail(u"Spam"_qs, subject(u"match"_qs)) << false;
    QTest::newRow("smart folder: snoozed inbox mail hides") << plain << smart
                                                            << mail(u"INBOX"_qs,
                                                                   [](MessageSummary &m) {
                                                                       m.subject = u"match"_qs;
                                                                       m.snoozedUntil = now + 3600;
                                                                   })
                                                            << false;
    QTest::newRow("smart folder gone") << plain << MailboxSelection::smart(u"gone"_qs)
                                       << mail(u"INBOX"_qs, subject(u"match"_qs)) << false;

    // The security box uses the topic from World's classifier; it leaves out trash, and sent mail
    // gets no topic.
    const auto security = MailboxSelection::box(SmartBox::security);
    QTest::newRow("box: topic") << plain << security << mail(u"INBOX"_qs, subject(u"Sign-in alert"_qs)) << true;
    QTest::newRow("box: other topic") << plain << security << mail(u"INBOX"_qs) << false;
    QTest::newRow("box: not in trash") << plain << security << mail(u"Trash"_qs, subject(u"Sign-in alert"_qs)) << false;
    QTest::newRow("box: sent mail has no topic")
        << plain << security << mail(u"Sent"_qs, subject(u"Sign-in alert"_qs)) << false;
    // Sent mail counts as waiting on an answer, since mail() leaves answered at its default.
    QTest::newRow("box: waiting on an answer")
        << plain << MailboxSelection::box(SmartBox::waiting) << mail(u"Sent"_qs) << true;
    QTest::newRow("box: blocked sender hides") << plain << security << mail(u"INBOX"_qs, [](MessageSummary &m) {
        m.subject = u"Sign-in alert"_qs;
        m.from.email = u"x@spam.example"_qs;
    }) << false;
}

void tst_Membership::selectionHolds()
{
    QFETCH(QString, context);
    QFETCH(MailboxSelection, selection);
    QFETCH(MessageSummary, message);
    QFETCH(bool, held);

    World world;
    const Membership membership = world.membership();
    // The context comes from the row's name; World supplies only the smart-folder rule and the
    // topic classifier.
    const Membership::MatchContext frozen = ::context(context);
    QCOMPARE(membership.matches(message, selection, frozen), held);
    // When the context alone decides the selection, the static path must agree with the full one.
    if (Membership::contextDecides(selection))
        QCOMPARE(Membership::matchesInContext(message, selection, frozen), held);
}

// Each row relies on mail() leaving seen, hasAttachments, flagged, needsReply and answered at
// their defaults, which the expected results treat as false.
void tst_Membership::filters_data()
{
    QTest::addColumn<ListFilter>("filter");
    QTest::addColumn<MessageSummary>("message");
    QTest::addColumn<bool>("passes");

    QTest::newRow("none") << ListFilter::none << mail(u"INBOX"_qs) << true;
    QTest::newRow("unread") << ListFilter::unread << mail(u"INBOX"_qs) << true;
    QTest::newRow("unread: read") << ListFilter::unread << mail(u"INBOX"_qs, [](MessageSummary &m) { m.seen = true; })
                                  << false;
    QTest::newRow("attachments") << ListFilter::attachments
                                 << mail(u"INBOX"_qs, [](MessageSummary &m) { m.hasAttachments = true; }) << true;
    QTest::newRow("attachments: none") << ListFilter::attachments << mail(u"INBOX"_qs) << false;
    QTest::newRow("needs reply") << ListFilter::needsReply
                                 << mail(u"INBOX"_qs, [](MessageSummary &m) { m.needsReply = true; }) << true;
    QTest::newRow("starred: unflagged") << ListFilter::starred << mail(u"INBOX"_qs) << false;
    // waiting needs the Sent role and no answer; inbox mail fails it even when unanswered.
    QTest::newRow("waiting: sent, unanswered") << ListFilter::waiting << mail(u"Sent"_qs) << true;
    QTest::newRow("waiting: answered") << ListFilter::waiting
                                       << mail(u"Sent"_qs, [](MessageSummary &m) { m.answered = true; }) << false;
    QTest::newRow("waiting: not sent") << ListFilter::waiting << mail(u"INBOX"_qs) << false;
}

void tst_Membership::filters()
{
    QFETCH(ListFilter, filter);
    QFETCH(MessageSummary, message);
    QFETCH(bool, passes);
    QCOMPARE(Membership::passesFilter(message, filter, context(u"plain"_qs)), passes);
}

// Worked rows: with no workspace the scope is a, b and c, and b is hidden. In w, focus on b gives
// scope b, while workspaceScope stays a and b and nothing is hidden. Focus on c, outside w, is
// ignored. A workspace or focus id that names nothing falls back as if unset.
void tst_Membership::contextFollowsScopeAndFocus_data()
{
    QTest::addColumn<std::optional<QString>>("workspace");
    QTest::addColumn<std::optional<QString>>("focus");
    QTest::addColumn<QList<QString>>("scope");
    QTest::addColumn<QList<QString>>("workspaceScope");
    QTest::addColumn<QList<QString>>("hiddenFromAll");
    // The accounts the sidebar shows and the one in focus, whose rule is the scope's.
    QTest::addColumn<QList<QString>>("shown");
    QTest::addColumn<std::optional<QString>>("focused");

    const QList<QString> ab { u"a"_qs, u"b"_qs };
    const QList<QString> abc { u"a"_qs, u"b"_qs, u"c"_qs };
    const QList<QString> a { u"a"_qs };
    const QList<QString> b { u"b"_qs };
    const std::optional<QString> none;
    QTest::newRow("every account") << std::optional<QString>() << std::optional<QString>() << abc << abc << b << abc
                                   << none;
    QTest::newRow("a workspace") << std::optional<QString>(u"w"_qs) << std::optional<QString>() << ab << ab << b << ab
                                 << none;
    QTest::newRow("an account in focus") << std::optional<QString>(u"w"_qs) << std::optional<QString>(u"b"_qs) << b
                                         << ab << QList<QString>() << ab << std::optional<QString>(u"b"_qs);
    QTest::newRow("focus outside the workspace")
        << std::optional<QString>(u"w"_qs) << std::optional<QString>(u"c"_qs) << ab << ab << b << ab << none;
    QTest::newRow("a workspace that is gone")
        << std::optional<QString>(u"gone"_qs) << std::optional<QString>() << abc << abc << b << abc << none;
    QTest::newRow("an account in focus without a workspace")
        << std::optional<QString>() << std::optional<QString>(u"a"_qs) << a << abc << QList<QString>() << abc
        << std::optional<QString>(u"a"_qs);
    QTest::newRow("focus on an account that is gone")
        << std::optional<QString>() << std::optional<QString>(u"gone"_qs) << abc << abc << b << abc << none;
}

void tst_Membership::contextFollowsScopeAndFocus()
{
    QFETCH(std::optional<QString>, workspace);
    QFETCH(std::optional<QString>, focus);
    QFETCH(QList<QString>, scope);
    QFETCH(QList<QString>, workspaceScope);
    QFETCH(QList<QString>, hiddenFromAll);
    QFETCH(QList<QString>, shown);
    QFETCH(std::optional<QString>, focused);
    // The context holds sets, so the expected lists are turned into sets and compared without
    // regard to order.
    const auto set = [](const QList<QString> &ids) { return QSet<QString>(ids.cbegin(), ids.cend()); };

    World world;
    world.workspaceID = workspace;
    world.focusedAccountID = focus;
    // Each setting placed on World must come back unchanged in the derived context.
    world.settings.blockedSenders = { u"pest@x.example"_qs };
    world.settings.showSnoozedInInbox = true;
    world.vips = { u"vip@x.example"_qs };
    world.filter = ListFilter::unread;
    const Membership membership = world.membership();
    const Membership::MatchContext made = membership.matchContext();
    QCOMPARE(made.scope, set(scope));
    QCOMPARE(made.workspaceScope, set(workspaceScope));
    QCOMPARE(membership.workspaceScope(), set(workspaceScope));
    QCOMPARE(made.hiddenFromAll, set(hiddenFromAll));
    // Roles come from one read through the Source, so the table equals World's own.
    QCOMPARE(made.roles, world.roles);
    QCOMPARE(made.blocked, world.settings.blockedSenders);
    QVERIFY(made.showSnoozed);
    QCOMPARE(made.vips, world.vips);
    QCOMPARE(made.filter, ListFilter::unread);
    QCOMPARE(made.now, now);

    QList<QString> shownIDs;
    // Sidebar accounts come back in World's account order, limited to the workspace when one is
    // active.
    for (const Account &account : membership.sidebarAccounts())
        shownIDs.append(account.id);
    QCOMPARE(shownIDs, shown);
    const Account *focusedOne = membership.focusedAccount();
    QCOMPARE(focusedOne != nullptr, focused.has_value());
    if (focusedOne)
        QCOMPARE(focusedOne->id, *focused);
}

void tst_Membership::lookupsFollowTheirRevision()
{
    World world;
    const Membership membership = world.membership();
    const MessageSummary moved = mail(u"Projects"_qs);
    QCOMPARE(membership.role(moved), FolderRole::other);
    QCOMPARE(membership.role(mail(u"Sent"_qs)), FolderRole::sent);
    // Two role() calls read the table once, so it is cached.
    QCOMPARE(world.rolesRead, 1);

    // A new folder role counts once the look-up revision says the folders changed.
    world.roles[u"a"_qs][u"Projects"_qs] = FolderRole::archive;
    QCOMPARE(membership.role(moved), FolderRole::other);
    ++world.lookupsRev;
    QCOMPARE(membership.role(moved), FolderRole::archive);
    // matchContext reuses the table just read; rolesRead staying at 2 shows it did not read the
    // table again.
    QCOMPARE(membership.matchContext().role(moved), FolderRole::archive);
    QCOMPARE(world.rolesRead, 2);

    world.workspaceID.reset();
    // The workspace change is paired with a bump, as a change to the look-ups counts only after
    // one; with no workspace, c is back in scope.
    ++world.lookupsRev;
    QVERIFY(membership.workspaceScope().contains(u"c"_qs));
}

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(tst_Membership)
#include "tst_Membership.moc"
