/*
 * Checks PaletteCommands::all, which turns the state of one MailStore into PaletteCommand rows,
 * each with an id, title, icon, shortcut text, a needsMessage flag and a run callback that takes
 * the store. Table owns a MenuStore fixture with a LabelPrompt and MessageExport over the same
 * store, and rebuilds the list on each lookup, so titles reflect the store as it stands at that
 * call. Tests set focus, selection, labels, workspaces or settings, find a row by id, run it and
 * read the store back. Three tests repeat the run through AppCommands::trigger to show that both
 * tables act alike.
 */
#include "AppCommands.h"
#include "ComposerRecorder.h"
#include "LabelPrompt.h"
#include "MenuStore.h"
#include "MessageExport.h"
#include "PaletteCommands.h"
#include "SettingsOpener.h"

#include <QtTest>

#include <algorithm>

// Registered so a MailboxSelection can be a QTest data column; the QCOMPARE on it relies on its
// equality operator.
Q_DECLARE_METATYPE(MailboxSelection)

// The palette's command table on a store of real accounts: which rows there are with and without a
// focused message, their titles as the state changes, and what running them does to the store. The
// read and star decisions are checked through the application's menu table too, which must agree.
class tst_PaletteCommands : public QObject {
    Q_OBJECT

    struct Table {
        MenuStore fixture;
        LabelPrompt labels{fixture.store()};
        MessageExport exporter{fixture.store()};

        MailStore &store() { return fixture.store(); }
        // Rebuilt on every call, because which rows exist and their titles depend on the store at
        // the moment the list is made.
        QList<PaletteCommand> all() { return PaletteCommands::all(store(), labels, exporter); }
        std::optional<PaletteCommand> find(const QString &id)
        {
            const QList<PaletteCommand> commands = all();
            const auto found = std::find_if(commands.cbegin(), commands.cend(),
                                            [&id](const PaletteCommand &command) { return command.id == id; });
            // Returns a copy of the first row with that id, or nothing when no row has it.
            return found == commands.cend() ? std::nullopt : std::optional(*found);
        }
        void run(const QString &id)
        {
            const std::optional<PaletteCommand> command = find(id);
            // QVERIFY2 returns only from this helper on failure: a missing id is recorded as a
            // failure and never dereferenced, but the calling test keeps going.
            QVERIFY2(command, qPrintable(id));
            command->run(store());
        }
        // A missing id reads as a default PaletteCommand's title, so title checks fail as a
        // mismatch instead of through value() throwing.
        QString title(const QString &id) { return find(id).value_or(PaletteCommand{}).title; }
        // One unread message in Work's inbox, focused.
        QString focusOne()
        {
            const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
            store().setFocusedID(id);
            return id;
        }
    };

    static QStringList ids(const QList<PaletteCommand> &commands)
    {
        QStringList result;
        for (const PaletteCommand &command : commands)
            result.append(command.id);
        return result;
    }

    // The 39 fixed rows in table order; label and workspace rows are built from the store after
    // these and are not listed. Positions matter: without a focus only index 0 and the indices
    // from 20 on are expected.
    static const QStringList &fixedIDs()
    {
        static const QStringList all{
            u"new"_qs,        u"reply"_qs,    u"replyall"_qs,  u"forward"_qs,    u"archive"_qs,    u"delete"_qs,     u"spam"_qs,
            u"move"_qs,       u"unread"_qs,   u"star"_qs,      u"pin"_qs,        u"needsreply"_qs, u"snooze"_qs,     u"label"_qs,
            u"summary"_qs,    u"unsubscribe"_qs, u"block"_qs,  u"vip"_qs,        u"eml"_qs,        u"raw"_qs,        u"check"_qs,
            u"allread"_qs,    u"ai"_qs,       u"inbox"_qs,     u"starred"_qs,    u"sent"_qs,       u"drafts"_qs,     u"vips"_qs,
            u"spamfolder"_qs, u"contacts"_qs, u"notes"_qs,     u"templates"_qs,  u"sidebar"_qs,    u"compact"_qs,    u"dark"_qs,
            u"light"_qs,      u"activity"_qs, u"addaccount"_qs, u"settings"_qs};
        return all;
    }

private slots:
    void rowsFollowTheFocus_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::newRow("nothing focused") << false;
        QTest::newRow("a message focused") << true;
    }

    void rowsFollowTheFocus()
    {
        QFETCH(bool, focused);
        Table table;
        // l2 has an empty name, so its title is still built with nothing after the colon.
        table.store().setLabels({{u"l1"_qs, u"Receipts"_qs, 0xff0000}, {u"l2"_qs, QString(), 0x00ff00}});
        Workspace work;
        work.id = u"w1"_qs;
        work.name = u"Office"_qs;
        work.accountIDs = {u"work"_qs};
        // The second workspace has only an id, with no name and no accounts.
        Workspace unnamed;
        unnamed.id = u"w2"_qs;
        table.store().setWorkspaces({work, unnamed});
        if (focused)
            table.focusOne();

        const QList<PaletteCommand> commands = table.all();
        QStringList expected;
        for (int row = 0; row < fixedIDs().size(); ++row) {
            // Rows 2 to 20 act on mail.
            if (focused || row == 0 || row >= 20)
                expected.append(fixedIDs()[row]);
        }
        // With a focus all 39 fixed rows; without one, 1 + (39 - 20) = 20, dropping the 19 message
        // rows between new and check.
        QCOMPARE(expected.size(), focused ? 39 : 20);
        // After the fixed rows come one go-to-label row per label, then one row per workspace,
        // each in the store's order, with ids made from the label and workspace ids.
        expected << u"golabel-l1"_qs << u"golabel-l2"_qs << u"ws-w1"_qs << u"ws-w2"_qs;
        QCOMPARE(ids(commands), expected);

        // No two rows may share an id, or find could only ever reach the first of them.
        QStringList unique = ids(commands);
        unique.removeDuplicates();
        QCOMPARE(unique.size(), commands.size());
        for (const PaletteCommand &command : commands) {
            QVERIFY2(!command.title.isEmpty() && !command.icon.isEmpty(), qPrintable(command.id));
            // Without a focus, none of the remaining rows may be marked as needing a message.
            QVERIFY2(focused || !command.needsMessage, qPrintable(command.id));
            // Each row must carry a callable run, because the run helper calls it without
            // checking.
            QVERIFY(command.run);
        }
        QCOMPARE(table.title(u"golabel-l1"_qs), u"Go to Label: Receipts"_qs);
        QCOMPARE(table.title(u"golabel-l2"_qs), u"Go to Label: "_qs);
        QCOMPARE(table.title(u"ws-w1"_qs), u"Switch to Workspace: Office"_qs);
        QCOMPARE(table.title(u"ws-w2"_qs), u"Switch to Workspace: "_qs);
        QCOMPARE(table.find(u"ws-w1"_qs)->icon, u"computer"_qs);
        QCOMPARE(table.find(u"golabel-l1"_qs)->icon, u"tag-01"_qs);
    }

    // The shortcut list readers show: 23 different texts in table order.
    void shortcutTexts()
    {
        Table table;
        // The focus brings the message rows, and with them their shortcuts, into the list.
        table.focusOne();
        QStringList texts;
        for (const PaletteCommand &command : table.all()) {
            // Rows without a shortcut are skipped, so the 23 texts come from only some of the
            // rows.
            if (!command.shortcut.isEmpty())
                texts.append(command.shortcut);
        }
        const QStringList expected{u"\u2318N"_qs, u"\u2318R"_qs, u"\u21e7\u2318R"_qs, u"\u21e7\u2318F"_qs,
                                   u"\u2303\u2318A"_qs, u"\u2318\u232b"_qs, u"\u21e7\u2318J"_qs, u"\u21e7\u2318M"_qs,
                                   u"\u21e7\u2318U"_qs, u"\u21e7\u2318L"_qs, u"\u2325\u2318P"_qs, u"\u2303\u2318H"_qs,
                                   u"\u2303\u2318L"_qs, u"\u2325\u2318U"_qs, u"\u21e7\u2318N"_qs,
                                   u"\u2325\u21e7\u2318C"_qs, u"\u2318J"_qs, u"\u23181"_qs, u"\u23182"_qs,
                                   u"\u23183"_qs, u"\u23184"_qs, u"\u2303\u2318S"_qs, u"\u2318,"_qs};
        QCOMPARE(texts, expected);
        QStringList unique = texts;
        unique.removeDuplicates();
        // No two rows may share a shortcut text.
        QCOMPARE(unique.size(), 23);
    }

    void titlesFollowTheFocusedMessage_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("needsReply");
        QTest::addColumn<bool>("vip");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("unread, plain") << false << false << false << false << false
                                       << QStringList{u"Mark as Read"_qs, u"Star"_qs, u"Pin"_qs, u"Needs Reply"_qs};
        QTest::newRow("read, starred, pinned, needs reply, VIP")
            << true << true << true << true << true
            << QStringList{u"Mark as Unread"_qs, u"Unstar"_qs, u"Unpin"_qs, u"Done (No Reply Needed)"_qs};
    }

    void titlesFollowTheFocusedMessage()
    {
        QFETCH(bool, seen);
        QFETCH(bool, flagged);
        QFETCH(bool, pinned);
        QFETCH(bool, needsReply);
        QFETCH(bool, vip);
        QFETCH(QStringList, titles);
        Table table;
        const QString id = table.focusOne();
        // Sets the focused message's flags through the fixture before any title is read.
        table.fixture.change(id, [&](MessageSummary &message) {
            message.seen = seen;
            message.flagged = flagged;
            message.pinned = pinned;
            message.needsReply = needsReply;
        });
        if (vip)
            table.store().userCollections().setVips({table.fixture.message(id).from.email});
        // Each title call rebuilds the table, so these read the flags just written.
        QCOMPARE((QStringList{table.title(u"unread"_qs), table.title(u"star"_qs), table.title(u"pin"_qs),
                              table.title(u"needsreply"_qs)}),
                 titles);
        // The VIP command keeps its title whatever the sender is.
        QCOMPARE(table.title(u"vip"_qs), u"Add Sender to VIPs"_qs);
    }

    void goToRowsShowTheMailSection_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<MailboxSelection>("selection");
        QTest::newRow("inbox") << u"inbox"_qs << MailboxSelection::allInboxes();
        QTest::newRow("starred") << u"starred"_qs << MailboxSelection::starred();
        QTest::newRow("sent") << u"sent"_qs << MailboxSelection::allSent();
        QTest::newRow("drafts") << u"drafts"_qs << MailboxSelection::allDrafts();
        QTest::newRow("vips") << u"vips"_qs << MailboxSelection::vips();
        QTest::newRow("spamfolder") << u"spamfolder"_qs << MailboxSelection::allSpam();
        QTest::newRow("label") << u"golabel-l1"_qs << MailboxSelection::label(u"l1"_qs);
    }

    void goToRowsShowTheMailSection()
    {
        QFETCH(QString, id);
        QFETCH(MailboxSelection, selection);
        Table table;
        table.store().setLabels({{u"l1"_qs, u"Receipts"_qs, 0xff0000}});
        // Starts away from both expected values, on one account's inbox and the contacts rail, so
        // the run must change both.
        table.store().setSelection(MailboxSelection::accountInbox(u"home"_qs));
        table.store().setRail(RailSection::contacts);
        table.run(id);
        QCOMPARE(table.store().rail(), RailSection::mail);
        QCOMPARE(table.store().selection(), selection);
    }

    void sectionAndPanelRows()
    {
        Table table;
        const struct {
            QString id;
            RailSection rail;
        } sections[] = {{u"contacts"_qs, RailSection::contacts},
                        {u"notes"_qs, RailSection::notes},
                        {u"templates"_qs, RailSection::templates}};
        // Each section row moves the rail to its own section.
        for (const auto &section : sections) {
            table.run(section.id);
            QCOMPARE(table.store().rail(), section.rail);
        }
        // Shown stays shown.
        for (int i = 0; i < 2; ++i) {
            // Run twice: the second pass must not hide what the first showed, so these rows open
            // rather than toggle.
            table.run(u"ai"_qs);
            table.run(u"activity"_qs);
            QVERIFY(table.store().showAssistant());
            QVERIFY(table.store().windowState().showActivity());
        }
        table.run(u"addaccount"_qs);
        QVERIFY(table.store().windowState().showAddAccount());

        Workspace work;
        work.id = u"w1"_qs;
        work.accountIDs = {u"work"_qs};
        // The workspace row scopes the list to that workspace but leaves the rail on notes.
        table.store().setWorkspaces({work});
        table.store().setRail(RailSection::notes);
        table.run(u"ws-w1"_qs);
        QCOMPARE(table.store().listScope().workspaceID(), std::optional(u"w1"_qs));
        QCOMPARE(table.store().rail(), RailSection::notes);
    }

    void newMessageOpensAnEmptyComposer()
    {
        Table table;
        auto composer = std::make_shared<ComposerRecorder>();
        // The recorder is installed as the store's composer windows, so it captures each open
        // request.
        table.store().setComposerWindows(composer);
        table.run(u"new"_qs);
        QCOMPARE(composer->opened.size(), 1);
        // Each entry in opened is a pair whose first value is the request.
        const ComposeRequest &request = composer->opened.first().first;
        QCOMPARE(request.kind, ComposeRequest::Kind::new_);
        QVERIFY(!request.messageID);
        QVERIFY(request.to.isEmpty() && request.subject.isEmpty() && request.body.isEmpty());
        // The pair's second value also tests false for a plain new message.
        QVERIFY(!composer->opened.first().second);
    }

    // A focused read message whose conversation holds an unread one reads "Mark as Unread", yet marks
    // the whole conversation read; the application's menu command decides the same way.
    void readStateOverTheConversation_data()
    {
        QTest::addColumn<bool>("throughMenus");
        QTest::newRow("palette") << false;
        QTest::newRow("menus") << true;
    }

    void readStateOverTheConversation()
    {
        QFETCH(bool, throughMenus);
        Table table;
        // AppCommands is built over the same store and helpers, so either path acts on the same
        // messages.
        AppCommands menus(table.store(), table.labels, table.exporter);
        const QString first = table.fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString reply = table.fixture.add(u"work"_qs, u"INBOX"_qs, 2);
        table.fixture.change(first, [](MessageSummary &message) { message.seen = true; });
        // first is read and reply is unread and points at first through inReplyTo, which joins
        // both into one conversation.
        table.fixture.change(reply, [&](MessageSummary &message) {
            message.inReplyTo = table.fixture.message(first).messageID;
        });
        table.store().setSelection(MailboxSelection::allInboxes());
        table.store().setFocusedID(first);
        QCOMPARE(table.title(u"unread"_qs), u"Mark as Unread"_qs);

        // QVERIFY inside the lambda returns only from the lambda, so a failed trigger is recorded
        // but the checks after run() still execute.
        const auto run = [&] {
            if (throughMenus)
                QVERIFY(menus.trigger(u"markReadUnread"_qs));
            else
                table.run(u"unread"_qs);
        };
        // One run marks both read; a second run marks both unread.
        run();
        QVERIFY(table.fixture.message(first).seen);
        QVERIFY(table.fixture.message(reply).seen);
        run();
        QVERIFY(!table.fixture.message(first).seen);
        QVERIFY(!table.fixture.message(reply).seen);
    }

    // Three selected messages of which two are starred: all get the star, then all lose it.
    void starOverTheTargets_data() { readStateOverTheConversation_data(); }

    void starOverTheTargets()
    {
        QFETCH(bool, throughMenus);
        Table table;
        AppCommands menus(table.store(), table.labels, table.exporter);
        QStringList ids;
        // Three messages, uids 1 to 3.
        for (std::uint32_t uid = 1; uid <= 3; ++uid)
            ids.append(table.fixture.add(u"work"_qs, u"INBOX"_qs, uid));
        // first(2) stars the first two and leaves the third unstarred.
        for (const QString &id : ids.first(2))
            table.fixture.change(id, [](MessageSummary &message) { message.flagged = true; });
        table.store().setFocusedID(ids[0]);
        // The selection holds all three, the focused one among them.
        table.store().setSelectedIDs(QSet<QString>(ids.cbegin(), ids.cend()));

        const auto run = [&] {
            if (throughMenus)
                QVERIFY(menus.trigger(u"star"_qs));
            else
                table.run(u"star"_qs);
        };
        const auto starred = [&] {
            return int(std::count_if(ids.cbegin(), ids.cend(), [&](const QString &id) { return table.fixture.message(id).flagged; }));
        };
        // Two of the three starred is not all of them, so the first run stars all three, and the
        // second, with all three starred, clears them.
        run();
        QCOMPARE(starred(), 3);
        run();
        QCOMPARE(starred(), 0);
    }

    // A window too narrow for the full sidebar: the row expands it over the list, then closes it.
    void sidebarToggle_data() { readStateOverTheConversation_data(); }

    void sidebarToggle()
    {
        QFETCH(bool, throughMenus);
        Table table;
        AppCommands menus(table.store(), table.labels, table.exporter);
        // At width 700 the sidebar mode is not full, which makes the row offer to expand.
        table.store().windowColumns().setWindowWidth(700);
        QVERIFY(table.store().sidebarMode() != MailStore::SidebarMode::full);
        QCOMPARE(table.title(u"sidebar"_qs), u"Expand Sidebar"_qs);
        const auto run = [&] {
            if (throughMenus)
                QVERIFY(menus.trigger(u"sidebar"_qs));
            else
                table.run(u"sidebar"_qs);
        };
        run();
        // In the narrow mode the row floats the sidebar, and the second run takes the float away.
        QVERIFY(table.store().windowColumns().sidebarFloating());
        run();
        QVERIFY(!table.store().windowColumns().sidebarFloating());

        // At 1600 the same row collapses the sidebar, writing sidebarCollapsed into the settings.
        table.store().windowColumns().setWindowWidth(1600);
        QCOMPARE(table.title(u"sidebar"_qs), u"Collapse Sidebar"_qs);
        run();
        QVERIFY(table.store().settings().sidebarCollapsed);
    }

    void settingsRows()
    {
        Table table;
        table.store().changeSettings([](AppSettings &settings) {
            // customColours starts true so that the dark row can be seen to switch it off.
            settings.customColours = true;
            settings.compactMode = false;
        });
        QCOMPARE(table.title(u"compact"_qs), u"Turn Compact Mode On"_qs);
        table.run(u"compact"_qs);
        QVERIFY(table.store().settings().compactMode);
        QCOMPARE(table.title(u"compact"_qs), u"Turn Compact Mode Off"_qs);

        // Choosing an appearance turns custom colours off and sets the mode, and both appearance
        // rows keep their titles whichever mode is active.
        table.run(u"dark"_qs);
        QVERIFY(!table.store().settings().customColours);
        QCOMPARE(table.store().settings().appearance, AppearanceMode::dark);
        QCOMPARE(table.title(u"dark"_qs), u"Dark Appearance"_qs);
        QCOMPARE(table.title(u"light"_qs), u"Light Appearance"_qs);
        table.run(u"light"_qs);
        QCOMPARE(table.store().settings().appearance, AppearanceMode::light);
    }

    // The settings row runs whatever the application installed, and nothing while none is.
    void settingsOpener()
    {
        Table table;
        // The opener lives outside the table, so it is cleared before use; with none installed,
        // neither the row nor a direct open may count.
        SettingsOpener::setOpener({});
        table.run(u"settings"_qs);
        SettingsOpener::open();
        int opened = 0;
        SettingsOpener::setOpener([&opened] { ++opened; });
        table.run(u"settings"_qs);
        SettingsOpener::open();
        // Once it is installed, both the row and the direct open reach the callback: two calls.
        QCOMPARE(opened, 2);
        SettingsOpener::setOpener({});
        SettingsOpener::open();
        // Cleared again, a further open adds nothing.
        QCOMPARE(opened, 2);
    }

    // Rows read the focus again when run: the focus gone, they leave the store alone.
    void senderRowsWithoutAFocusDoNothing()
    {
        Table table;
        table.focusOne();
        // The list is taken while a message is focused, so the sender rows are in it.
        const QList<PaletteCommand> commands = table.all();
        // Removing the focus afterward means the captured rows have to look it up again when they
        // run.
        table.store().setFocusedID(std::nullopt);
        const QStringList blocked = table.store().settings().blockedSenders;
        const QStringList vips = table.store().vips();
        for (const PaletteCommand &command : commands) {
            if (command.id == u"block" || command.id == u"vip" || command.id == u"unsubscribe")
                command.run(table.store());
        }
        QCOMPARE(table.store().settings().blockedSenders, blocked);
        QCOMPARE(table.store().vips(), vips);
        // The log also stays empty, so these rows added no activity entry.
        QVERIFY(table.store().activity().isEmpty());
    }
};

// Generates main, which runs each private slot over its _data rows.
QTEST_MAIN(tst_PaletteCommands)
#include "tst_PaletteCommands.moc"
