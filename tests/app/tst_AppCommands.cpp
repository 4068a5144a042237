/*
 * Drives AppCommands through trigger, items and shortcuts, much as the menus and shortcuts do,
 * against a real MailStore kept in a temporary directory. init builds a fresh store before each
 * test, holding an Inbox message "read" (seen and starred) and "new" (unseen and unstarred), then
 * the label prompt and the export that AppCommands is built from. cleanup tears these down in
 * reverse. Tests set focus, selection, settings or callbacks on the store and the commands,
 * trigger a command id, and then check the store's state, the toast, or each item's title, check
 * mark and enabled state. The last test builds AppMenus over the same commands and checks its
 * tree.
 */
#include "AppCommands.h"
#include "AppMenus.h"
#include "CommandKeys.h"
#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "OneAccountStore.h"
#include "Persistence.h"
#include "SettingsOpener.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Titles, check marks and states as the menus show them, by id.
AppCommands::Item item(const AppCommands &commands, const QString &id)
{
    // Searches every menu in menuNames order and returns the first item with the id. An unknown id
    // gives a default-constructed Item.
    for (const QString &menu : AppCommands::menuNames()) {
        for (const AppCommands::Item &each : commands.items(menu)) {
            if (each.id == id)
                return each;
        }
    }
    return {};
}

} // namespace

// The command table driven as the menus and shortcuts drive it, against a real store.
class tst_AppCommands : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path());
        // The message table is keyed by message id, and each key matches its summary's id.
        oneAccountStore(*m_store, {{u"read"_qs, inboxMail(u"read"_qs, true, true)}, {u"new"_qs, inboxMail(u"new"_qs, false, false)}});
        m_labelPrompt = std::make_unique<LabelPrompt>(*m_store);
        m_export = std::make_unique<MessageExport>(*m_store);
        m_commands = std::make_unique<AppCommands>(*m_store, *m_labelPrompt, *m_export);
    }
    // Resets objects in the reverse order of init, so each goes before the objects it was built
    // from, and each test starts from an empty temporary folder.
    void cleanup()
    {
        m_commands.reset();
        m_export.reset();
        m_labelPrompt.reset();
        m_store.reset();
        m_dir.reset();
    }

    // Every shortcut of the table reaches the window and means one command only.
    void shortcutsAreDistinctAndFree()
    {
        QHash<QString, QString> taken;
        // Each shortcut is a map with an id and a keys string. The string is parsed in portable
        // form, so reserved desktop keys are caught, and taken maps keys to their first id so that
        // a clash names both commands.
        for (const QVariant &each : m_commands->shortcuts()) {
            const QString id = each.toMap().value(u"id"_qs).toString();
            const QString keys = each.toMap().value(u"keys"_qs).toString();
            QVERIFY2(!keys.isEmpty(), qPrintable(id));
            QVERIFY2(!CommandKeys::reserved(QKeySequence::fromString(keys, QKeySequence::PortableText)), qPrintable(id));
            QVERIFY2(!taken.contains(keys), qPrintable(id + u" and "_qs + taken.value(keys)));
            taken.insert(keys, id);
        }
        // Pins the number of shortcuts, so adding or removing a shortcut must update this count.
        QCOMPARE(taken.size(), 37);
    }

    void tabCycle_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("to");
        // Position 0 is all tabs and positions 1 to 4 are InboxCategory(position - 1), so the five
        // positions wrap: forward from 4 gives 0, and back from 0 gives 4.
        QTest::newRow("social forward: all tabs") << 4 << 1 << 0;
        QTest::newRow("all tabs forward: primary") << 0 << 1 << 1;
        QTest::newRow("primary back: all tabs") << 1 << -1 << 0;
        QTest::newRow("all tabs back: social") << 0 << -1 << 4;
    }

    void tabCycle()
    {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(int, to);
        // Checks the pure cycling rule first, then the commands on a store placed at the from
        // position.
        QCOMPARE(AppCommands::cycledTab(from, step), to);
        if (from == 0)
            m_store->setAllTabs(true);
        else
            m_store->setCategory(InboxCategory(from - 1));
        QVERIFY(m_commands->trigger(step > 0 ? u"nextTab"_qs : u"previousTab"_qs));
        QCOMPARE(m_store->listScope().allTabs(), to == 0);
        if (to != 0)
            QCOMPARE(m_store->listScope().category(), InboxCategory(to - 1));
    }

    // One unread among the targets marks all read, then all unread; the star goes the same way.
    void readAndStarDecisions()
    {
        // "read" is seen and starred while "new" is neither, so each toggle meets a mixed
        // selection first.
        m_store->setSelectedIDs({u"read"_qs, u"new"_qs});
        QVERIFY(m_commands->trigger(u"markReadUnread"_qs));
        QVERIFY(m_store->messages().value(u"new"_qs).seen);
        // With both messages now read, the same command marks both unread.
        QVERIFY(m_commands->trigger(u"markReadUnread"_qs));
        QVERIFY(!m_store->messages().value(u"new"_qs).seen);
        QVERIFY(!m_store->messages().value(u"read"_qs).seen);

        QVERIFY(m_commands->trigger(u"star"_qs));
        QVERIFY(m_store->messages().value(u"new"_qs).flagged);
        QVERIFY(m_store->messages().value(u"read"_qs).flagged);
        QVERIFY(m_commands->trigger(u"star"_qs));
        QVERIFY(!m_store->messages().value(u"new"_qs).flagged);
        QVERIFY(!m_store->messages().value(u"read"_qs).flagged);

        // Nothing selected or focused: the star changes nothing.
        m_store->setSelectedIDs({});
        // With nothing targeted, the star may still add at most one undo entry, but it must not
        // change any message.
        const int undos = m_store->undoStack().size();
        QVERIFY(m_commands->trigger(u"star"_qs));
        QVERIFY(!m_store->messages().value(u"read"_qs).flagged);
        QVERIFY(m_store->undoStack().size() <= undos + 1);
    }

    // The reply items follow the focus; the items waiting for their windows stay off.
    void enabledStates()
    {
        m_store->setFocusedID(std::nullopt);
        // Show Raw Source stays on and says why nothing opens.
        QVERIFY(item(*m_commands, u"rawSource"_qs).enabled);
        QVERIFY(m_commands->trigger(u"rawSource"_qs));
        QCOMPARE(m_store->toast()->message, u"Open the message first"_qs);
        QCOMPARE(m_store->toast()->seconds, 4.0);
        for (const QString &id : {u"reply"_qs, u"replyAll"_qs, u"forward"_qs})
            QVERIFY2(!item(*m_commands, id).enabled, qPrintable(id));
        // New Message needs no message; Forward forwards the focused one.
        const auto composers = std::make_shared<ComposerRegistry>();
        m_store->setComposerWindows(composers);
        // Forward and reply return false while nothing is focused, whereas New Message opens a
        // composer of kind new_ without one.
        QVERIFY(!m_commands->trigger(u"forward"_qs));
        QVERIFY(m_commands->trigger(u"newMessage"_qs));
        QCOMPARE(composers->models().size(), 1);
        QCOMPARE(composers->models().begin().value()->request().kind, ComposeRequest::Kind::new_);
        QVERIFY(!m_commands->trigger(u"reply"_qs));
        QVERIFY(!m_store->inlineReply());
        m_store->open(u"new"_qs);
        QVERIFY(item(*m_commands, u"reply"_qs).enabled);
        // Reply opens an inline reply in the store rather than a composer, so the registry still
        // holds one model until Forward adds a second.
        QVERIFY(m_commands->trigger(u"reply"_qs));
        QVERIFY(m_store->inlineReply());
        QVERIFY(m_commands->trigger(u"forward"_qs));
        QCOMPARE(composers->models().size(), 2);
        bool forwarded = false;
        // Registry order is not relied on, so the test looks for any forward request aimed at
        // "new".
        for (const auto &model : composers->models())
            forwarded |= model->request().kind == ComposeRequest::Kind::forward && model->request().messageID == u"new"_qs;
        QVERIFY(forwarded);
        // Detaches the registry before the remaining checks; those items must stay enabled without
        // composer windows.
        m_store->setComposerWindows(nullptr);
        for (const QString &id : {u"moveTo"_qs, u"snoozeTomorrow"_qs, u"label"_qs, u"saveEML"_qs, u"rawSource"_qs})
            QVERIFY2(item(*m_commands, id).enabled, qPrintable(id));
        // Quit goes through the application's own way out once it has one.
        QVERIFY(!item(*m_commands, u"quit"_qs).enabled);
        // Quit returns false until a quit callback is installed, then calls it once per trigger.
        QVERIFY(!m_commands->trigger(u"quit"_qs));
        int quits = 0;
        m_commands->setQuit([&quits] { ++quits; });
        QVERIFY(item(*m_commands, u"quit"_qs).enabled);
        QVERIFY(m_commands->trigger(u"quit"_qs));
        QCOMPARE(quits, 1);
        // Layout is the title of a View submenu rather than a command id, so trigger rejects it
        // just as it rejects an unknown id.
        QVERIFY(!m_commands->trigger(u"Layout"_qs));
        QVERIFY(!m_commands->trigger(u"no such command"_qs));
        // "Settings…" opens the window through the opener the application installs.
        int opened = 0;
        // The opener is global to SettingsOpener and captures a local by reference, so it is
        // cleared at the end of the test to leave nothing that points into this frame.
        SettingsOpener::setOpener([&opened] { ++opened; });
        const AppCommands::Item settings = item(*m_commands, u"settings"_qs);
        QCOMPARE(settings.title, u"Settings\u2026"_qs);
        QCOMPARE(settings.glyphs, u"\u2318,"_qs);
        QVERIFY(settings.enabled);
        QVERIFY(m_commands->trigger(u"settings"_qs));
        QCOMPARE(opened, 1);
        SettingsOpener::setOpener({});
    }

    // "Show Welcome Tour" asks the window to show the tour again and leaves the finished first run
    // alone (the window's test follows the tour itself); with no window to ask it is disabled.
    void welcomeTour()
    {
        // Onboarding is marked finished first, so the final check shows that the tour command
        // leaves it set.
        m_store->changeSettings([](AppSettings &s) { s.finishedOnboarding = true; });
        QVERIFY(!item(*m_commands, u"welcomeTour"_qs).enabled);
        QVERIFY(!m_commands->trigger(u"welcomeTour"_qs));
        int opened = 0;
        m_commands->setTourOpener([&opened] { ++opened; });
        QVERIFY(item(*m_commands, u"welcomeTour"_qs).enabled);
        QVERIFY(m_commands->trigger(u"welcomeTour"_qs));
        QCOMPARE(opened, 1);
        QVERIFY(m_store->settings().finishedOnboarding);
    }

    // "Label…" asks for the action targets; "Save as EML…" needs a focused message and a kept source;
    // "Snooze Until Tomorrow" snoozes the targets until the tomorrow-morning preset.
    void promptsAndSnooze()
    {
        m_store->setFocusedID(std::nullopt);
        // Without a focused message, Save as EML still returns true but opens no export and shows
        // no toast.
        QVERIFY(m_commands->trigger(u"saveEML"_qs));
        QVERIFY(!m_export->isOpen());
        QVERIFY(!m_store->toast());

        m_store->open(u"new"_qs);
        m_store->setSelectedIDs({u"read"_qs, u"new"_qs});
        QVERIFY(m_commands->trigger(u"label"_qs));
        QVERIFY(m_labelPrompt->isOpen());
        m_labelPrompt->add(u"Follow up"_qs);
        // The label just added is taken to be the last one in the store, and it must land on both
        // selected messages.
        const QString label = m_store->labels().last().id;
        QVERIFY(m_store->messages().value(u"read"_qs).labelIDs.contains(label));
        QVERIFY(m_store->messages().value(u"new"_qs).labelIDs.contains(label));

        // A focused message with no stored raw source gives a toast instead of the export.
        QVERIFY(m_commands->trigger(u"saveEML"_qs));
        QVERIFY(!m_export->isOpen());
        QCOMPARE(m_store->toast()->message, u"Open the message first"_qs);
        // Once raw source is stored for "new", the export opens; cancel closes it again before the
        // snooze step.
        m_store->persistence().saveRaw("Subject: x\r\n\r\nbody\r\n", u"new"_qs);
        QVERIFY(m_commands->trigger(u"saveEML"_qs));
        QVERIFY(m_export->isOpen());
        m_export->cancel();

        QVERIFY(m_commands->trigger(u"snoozeTomorrow"_qs));
        QVERIFY(m_store->messages().value(u"read"_qs).snoozedUntil.has_value());
        QVERIFY(m_store->messages().value(u"new"_qs).snoozedUntil.has_value());

        // Without a focused message the move prompt shows nothing.
        m_store->setFocusedID(std::nullopt);
        // The move prompt command still returns true with no focused message.
        QVERIFY(m_commands->trigger(u"moveTo"_qs));
    }

    // Undo and delete belong to the focused text; otherwise they act on the mailbox.
    void textKeepsItsKeys()
    {
        m_store->setSelectedIDs({u"new"_qs});
        // With the second argument true the key belongs to the focused text, so delete returns
        // false and the message stays in the Inbox.
        QVERIFY(!m_commands->trigger(u"delete"_qs, true));
        QCOMPARE(m_store->messages().value(u"new"_qs).folderRawPath, u"INBOX"_qs);
        QVERIFY(m_commands->trigger(u"delete"_qs));
        QVERIFY(!m_store->messages().contains(u"new"_qs));
        // Undo while text is focused also returns false and leaves the deletion in place; only the
        // plain trigger brings "new" back.
        QVERIFY(!m_commands->trigger(u"undo"_qs, true));
        QVERIFY(!m_store->messages().contains(u"new"_qs));
        QVERIFY(m_commands->trigger(u"undo"_qs));
        QVERIFY(m_store->messages().contains(u"new"_qs));
        // The text-only commands leave the mailbox alone even without a text.
        for (const QString &id : {u"redo"_qs, u"cut"_qs, u"copy"_qs, u"paste"_qs, u"selectAll"_qs}) {
            QVERIFY2(!m_commands->trigger(id), qPrintable(id));
            // The selection still holds "new" after the delete and undo, and none of the text-only
            // commands changes it.
            QCOMPARE(m_store->selectedIDs(), QSet<QString>{u"new"_qs});
        }
    }

    void appearance()
    {
        // Custom colours are switched on first so that the two appearance choices can be told
        // apart: system keeps them and dark clears them.
        m_store->changeSettings([](AppSettings &settings) { settings.customColours = true; });
        QVERIFY(m_commands->trigger(u"appearance.system"_qs));
        QCOMPARE(m_store->settings().appearance, AppearanceMode::system);
        QVERIFY(m_store->settings().customColours);
        QVERIFY(item(*m_commands, u"customColours"_qs).checked);
        QVERIFY(m_commands->trigger(u"appearance.dark"_qs));
        QCOMPARE(m_store->settings().appearance, AppearanceMode::dark);
        QVERIFY(!m_store->settings().customColours);

        // Layout choices behave like radio items: picking wide checks it and unchecks columns.
        QVERIFY(m_commands->trigger(u"layout.wide"_qs));
        QCOMPARE(m_store->settings().layout, MailLayout::wide);
        QVERIFY(item(*m_commands, u"layout.wide"_qs).checked);
        QVERIFY(!item(*m_commands, u"layout.columns"_qs).checked);
    }

    void goesToMailFirst()
    {
        // Starts away from mail and on another mailbox, so the go command must switch both the
        // rail and the selection.
        m_store->setRail(RailSection::contacts);
        m_store->setSelection(MailboxSelection::starred());
        QVERIFY(m_commands->trigger(u"go.allInboxes"_qs));
        QCOMPARE(m_store->rail(), RailSection::mail);
        QCOMPARE(m_store->selection(), MailboxSelection::allInboxes());
    }

    // "Expand Sidebar" exactly when collapsed or hidden and not floating.
    void sidebarTitle()
    {
        // A new store starts with the full sidebar; one trigger leaves full mode, whether
        // collapsed or hidden, and a second trigger restores it.
        QCOMPARE(item(*m_commands, u"sidebar"_qs).title, u"Collapse Sidebar to Icons"_qs);
        QVERIFY(m_commands->trigger(u"sidebar"_qs));
        QVERIFY(m_store->sidebarMode() != MailStore::SidebarMode::full);
        QCOMPARE(item(*m_commands, u"sidebar"_qs).title, u"Expand Sidebar"_qs);
        QVERIFY(m_commands->trigger(u"sidebar"_qs));
        QCOMPARE(m_store->sidebarMode(), MailStore::SidebarMode::full);

        QCOMPARE(item(*m_commands, u"readingPane"_qs).title, u"Hide Reading Pane"_qs);
        QVERIFY(m_commands->trigger(u"readingPane"_qs));
        QCOMPARE(item(*m_commands, u"readingPane"_qs).title, u"Show Reading Pane"_qs);
    }

    // The window's menu tree: the table's top-level menus in order, each row with its title, keys as
    // this desktop writes them, state and kind; a chosen row hands its command to the runner.
    void menuTree()
    {
        m_store->setFocusedID(std::nullopt);
        QStringList ran;
        // The runner only records ids, so ran shows which commands a row hands over and when.
        const AppMenus menus(*m_commands, [&ran](const QString &id) { ran.append(id); });
        const QList<DropItem> tree = menus.tree();
        QStringList titles;
        for (const DropItem &menu : tree) {
            QCOMPARE(menu.kind, DropItem::Kind::submenu);
            QVERIFY2(menu.enabled && !menu.children.isEmpty(), qPrintable(menu.title));
            titles.append(menu.title);
        }
        // Top-level menus must appear in this order; the Message rows below are read from index 4.
        QCOMPARE(titles, (QStringList{u"File"_qs, u"Edit"_qs, u"View"_qs, u"Mailbox"_qs, u"Message"_qs, u"Help"_qs}));

        using K = DropItem::Kind;
        // Expected Message rows with nothing focused: the reply items are off, and dividers count
        // as rows, so their positions must match exactly.
        const struct {
            K kind;
            QString title;
            QString keys;
            bool enabled;
        } message[] = {
            {K::action, u"Reply"_qs, u"Ctrl+R"_qs, false},
            {K::action, u"Reply All"_qs, u"Ctrl+Shift+R"_qs, false},
            {K::action, u"Forward"_qs, u"Ctrl+Shift+F"_qs, false},
            {K::divider, {}, {}, true},
            {K::action, u"Archive"_qs, u"Ctrl+Alt+A"_qs, true},
            {K::action, u"Delete"_qs, u"Ctrl+Backspace"_qs, true},
            {K::action, u"Move to Spam"_qs, u"Ctrl+Shift+J"_qs, true},
            {K::action, u"Move To\u2026"_qs, u"Ctrl+Shift+M"_qs, true},
            {K::divider, {}, {}, true},
            // Ctrl+Alt+L is the desktop's screen lock: Label takes Shift as well.
            {K::action, u"Mark as Read / Unread"_qs, u"Ctrl+Shift+U"_qs, true},
            {K::action, u"Star"_qs, u"Ctrl+Shift+L"_qs, true},
            {K::action, u"Pin to Top"_qs, u"Ctrl+Alt+P"_qs, true},
            {K::action, u"Needs Reply"_qs, {}, true},
            {K::action, u"Snooze Until Tomorrow"_qs, u"Ctrl+Alt+H"_qs, true},
            {K::action, u"Label\u2026"_qs, u"Ctrl+Alt+Shift+L"_qs, true},
            {K::divider, {}, {}, true},
            {K::action, u"Summarize"_qs, {}, true},
            {K::action, u"Block Sender"_qs, {}, true},
            {K::action, u"Save as EML\u2026"_qs, {}, true},
            {K::action, u"Show Raw Source"_qs, u"Ctrl+Alt+U"_qs, true},
        };
        const QList<DropItem> rows = tree.at(4).children;
        QCOMPARE(rows.size(), qsizetype(std::size(message)));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto &want = message[i];
            const DropItem &row = rows.at(i);
            const QByteArray where = QByteArray::number(i) + ": " + want.title.toUtf8();
            QVERIFY2(row.kind == want.kind, where);
            QVERIFY2(row.title == want.title, where + " is " + row.title.toUtf8());
            // Rows without a shortcut have no value, which compares as an empty string.
            QVERIFY2(row.shortcut.value_or(QString()) == want.keys, where + " has " + row.shortcut.value_or(QString()).toUtf8());
            QVERIFY2(row.enabled == want.enabled, where);
        }

        // The View menu opens its picker as a submenu, the chosen layout checked.
        m_store->changeSettings([](AppSettings &settings) { settings.layout = MailLayout::wide; });
        // A second AppMenus with a no-op runner is built after the setting change, so its rows
        // reflect the wide layout.
        const QList<DropItem> view = AppMenus(*m_commands, [](const QString &) {}).rows(u"View"_qs);
        const auto layout = std::find_if(view.cbegin(), view.cend(), [](const DropItem &row) { return row.title == u"Layout"; });
        QVERIFY(layout != view.cend());
        QCOMPARE(layout->kind, DropItem::Kind::submenu);
        QStringList checked;
        for (const DropItem &row : layout->children) {
            if (row.checked)
                checked.append(row.title);
        }
        QCOMPARE(checked, QStringList{u"Wide List"_qs});

        // A row runs its own command, and only when chosen.
        QVERIFY(ran.isEmpty());
        // Row 4 of the Message menu is Archive, and the first Mailbox row runs checkMail; nothing
        // ran while the tree was built.
        rows.at(4).action();
        tree.at(3).children.first().action();
        QCOMPARE(ran, (QStringList{u"archive"_qs, u"checkMail"_qs}));
    }

private:
    // Members are created in init and reset in cleanup, so each test gets its own store and
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<LabelPrompt> m_labelPrompt;
    std::unique_ptr<MessageExport> m_export;
    std::unique_ptr<AppCommands> m_commands;
};

QTEST_GUILESS_MAIN(tst_AppCommands)
#include "tst_AppCommands.moc"
