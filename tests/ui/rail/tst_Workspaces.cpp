/*
 * Tests the workspace menu model and the workspace editor model without a window, on a fixture
 * store. One helper builds workspaces from a name, a tint and accounts. Another flattens the
 * menu's rows into short strings, and choose sends a row's command by title, as the menu's view
 * would. Menu tests set workspaces and the chosen ID on the store, then read the menu's title,
 * mark, tint and rows, or pick, delete and create through it. Editor tests open the sheet from the
 * menu or directly, change it, and check what Save or Cancel writes to the store.
 */
#include "MailStore.h"
#include "SidebarFixture.h"
#include "StoreFixtures.h"
#include "WorkspaceEditorModel.h"
#include "WorkspaceMenuModel.h"
#include "WorkspaceTintColors.h"

#include <QSignalSpy>
#include <QtTest>

// Registers the selection type so it can be a data column in picking_data.
Q_DECLARE_METATYPE(MailboxSelection)

namespace {

// Each workspace made here holds acct-1 unless other accounts are given.
Workspace workspace(const QString &name, WorkspaceTint tint, QList<QString> accounts = {u"acct-1"_qs})
{
    Workspace made;
    made.name = name;
    made.tint = tint;
    made.accountIDs = std::move(accounts);
    return made;
}

// "kind:title", checked rows marked with "*", destructive ones with "!".
QStringList outline(const QVariantList &rows)
{
    QStringList lines;
    for (const QVariant &each : rows) {
        const QVariantMap row = each.toMap();
        if (row.value(u"kind"_qs) == u"divider"_qs) {
            lines.append(u"--"_qs);
            continue;
        }
        // A row can carry both marks, checked first; a row with neither prints its bare title.
        lines.append(row.value(u"title"_qs).toString() + (row.value(u"checked"_qs).toBool() ? u" *"_qs : u""_qs)
                     + (row.value(u"destructive"_qs).toBool() ? u" !"_qs : u""_qs));
    }
    return lines;
}

// Sends a row's command as the menu's view does.
void choose(WorkspaceMenuModel &menu, const QString &title)
{
    for (const QVariant &each : menu.rows()) {
        const QVariantMap row = each.toMap();
        if (row.value(u"title"_qs) != title)
            continue;
        const QString command = row.value(u"command"_qs).toString();
        const QString id = row.value(u"id"_qs).toString();
        // Rows are matched by title and the first match wins; any command other than pick, delete
        // or edit is taken as create.
        if (command == u"pick")
            menu.pick(id);
        else if (command == u"delete")
            menu.remove(id);
        else if (command == u"edit")
            menu.edit();
        else
            menu.create();
        return;
    }
    // Reached only when no row has the title, and it fails the test.
    QFAIL(qPrintable(u"no row "_qs + title));
}

} // namespace

// The workspace switch and its sheet without a window: the label, the menu's rows, what picking,
// deleting and creating do, and the sheet's rules for Save.
class tst_Workspaces : public QObject {
    Q_OBJECT

private slots:
    void menuRows_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        // With no workspaces, nothing sits between the two dividers, so they come together and All
        // Accounts is checked.
        QTest::newRow("no workspaces: two dividers in a row")
            << QStringList{} << QString() << u"All Accounts"_qs
            << QStringList{u"All Accounts *"_qs, u"--"_qs, u"--"_qs, u"New Workspace…"_qs};
        // A chosen workspace is checked and adds an edit row and a destructive delete row that
        // name it.
        QTest::newRow("one chosen: edit and delete it")
            << QStringList{u"home"_qs, u"Work"_qs} << u"Work"_qs << u"Work"_qs
            << QStringList{u"All Accounts"_qs, u"--"_qs, u"home"_qs, u"Work *"_qs, u"--"_qs, u"Edit “Work”…"_qs,
                           u"Delete “Work” !"_qs, u"New Workspace…"_qs};
        // "gone" matches no name, so its raw text is stored as the chosen ID; the menu treats that
        // ID as no workspace and checks All Accounts.
        QTest::newRow("a chosen workspace that is gone counts as none")
            << QStringList{u"home"_qs} << u"gone"_qs << u"All Accounts"_qs
            << QStringList{u"All Accounts *"_qs, u"--"_qs, u"home"_qs, u"--"_qs, u"New Workspace…"_qs};
    }
    void menuRows()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Workspace> list;
        for (const QString &name : names)
            list.append(workspace(name, WorkspaceTint::green));
        store.setWorkspaces(list);
        if (!current.isEmpty()) {
            const auto chosen = std::find_if(list.cbegin(), list.cend(), [&](const Workspace &w) { return w.name == current; });
            store.setWorkspaceID(chosen == list.cend() ? current : chosen->id);
        }
        WorkspaceMenuModel menu(store);
        QCOMPARE(menu.title(), title);
        // hasWorkspace is expected to be true exactly when the title is not the All Accounts
        // fallback.
        QCOMPARE(menu.hasWorkspace(), title != u"All Accounts");
        QCOMPARE(outline(menu.rows()), rows);
    }

    void label()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        const Workspace home = workspace(u"élan"_qs, WorkspaceTint::teal);
        const Workspace blank = workspace(QString(), WorkspaceTint::red);
        store.setWorkspaces({home, blank});
        WorkspaceMenuModel menu(store);
        QSignalSpy changed(&menu, &WorkspaceMenuModel::changed);
        store.setWorkspaceID(home.id);
        // Waits for the menu's changed signal before reading its label.
        QTRY_VERIFY(!changed.isEmpty());
        // The mark upper-cases the first letter; the title keeps the name as typed.
        QCOMPARE(menu.mark(), u"É"_qs);
        QCOMPARE(menu.title(), u"élan"_qs);
        QCOMPARE(menu.tint(), int(WorkspaceTint::teal));
        // Row 2 is the first workspace row, after All Accounts and the divider, and its swatch
        // uses the tint's ink colour.
        const QVariantMap row = menu.rows().at(2).toMap();
        QCOMPARE(row.value(u"swatch"_qs).value<QColor>(), WorkspaceTintColors::ink(WorkspaceTint::teal));
        store.setWorkspaceID(blank.id);
        // A blank name leaves the mark empty.
        QCOMPARE(menu.mark(), QString());
    }

    void picking_data()
    {
        QTest::addColumn<MailboxSelection>("before");
        QTest::addColumn<MailboxSelection>("after");
        // Picking a workspace or All Accounts drops a focused account's inbox back to All Inboxes,
        // while folder and smart-box selections stay.
        QTest::newRow("an account's inbox gives way")
            << MailboxSelection::accountInbox(u"acct-1"_qs) << MailboxSelection::allInboxes();
        QTest::newRow("a folder stays") << MailboxSelection::folder(u"acct-1"_qs, u"Archive"_qs)
                                        << MailboxSelection::folder(u"acct-1"_qs, u"Archive"_qs);
        QTest::newRow("a smart box stays") << MailboxSelection::starred() << MailboxSelection::starred();
    }
    void picking()
    {
        QFETCH(MailboxSelection, before);
        QFETCH(MailboxSelection, after);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        const Workspace work = workspace(u"Work"_qs, WorkspaceTint::blue);
        store.setWorkspaces({work});
        WorkspaceMenuModel menu(store);
        // Both rows are tried from the same starting selection, which is set again before each
        // pick.
        for (const QString &row : {u"Work"_qs, u"All Accounts"_qs}) {
            store.setSelection(before);
            choose(menu, row);
            // Picking Work stores its ID; picking All Accounts clears it.
            QCOMPARE(store.listScope().workspaceID(), row == u"Work" ? std::optional<QString>(work.id) : std::nullopt);
            QCOMPARE(store.selection(), after);
        }
    }

    void deleting()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        const QList<Workspace> three{workspace(u"A"_qs, WorkspaceTint::blue), workspace(u"B"_qs, WorkspaceTint::green),
                                     workspace(u"C"_qs, WorkspaceTint::red)};
        store.setWorkspaces(three);
        store.setWorkspaceID(three[1].id);
        WorkspaceMenuModel menu(store);
        // Deletes B, the chosen one: A and C keep their order, the choice falls back to none, and
        // the store has a save pending.
        choose(menu, u"Delete “B”"_qs);
        QCOMPARE(store.workspaces(), (QList<Workspace>{three[0], three[2]}));
        QCOMPARE(store.listScope().workspaceID(), std::nullopt);
        QVERIFY(store.savePending());
    }

    void newWorkspaceTint_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("tint");
        // With all stored workspaces graphite, only their count decides the new tint: zero gives
        // blue, three gives purple and nine comes back to blue, which fits a cycle nine long.
        QTest::newRow("first is blue") << 0 << int(WorkspaceTint::blue);
        QTest::newRow("after three, purple") << 3 << int(WorkspaceTint::purple);
        QTest::newRow("after nine, blue again") << 9 << int(WorkspaceTint::blue);
    }
    void newWorkspaceTint()
    {
        QFETCH(int, stored);
        QFETCH(int, tint);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Workspace> list;
        for (int i = 0; i < stored; ++i)
            list.append(workspace(QString::number(i), WorkspaceTint::graphite));
        store.setWorkspaces(list);
        WorkspaceMenuModel menu(store);
        choose(menu, u"New Workspace…"_qs);
        WorkspaceEditorModel *editor = menu.editor();
        QVERIFY(editor);
        QCOMPARE(editor->tint(), tint);
        QCOMPARE(editor->name(), QString());
        QVERIFY(editor->workspace().accountIDs.isEmpty());
        QCOMPARE(editor->title(), u"New Workspace"_qs);
        // Nothing is stored until Save.
        QCOMPARE(store.workspaces().size(), stored);
    }

    void saveNeedsNameAndAccount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("empty") << QString() << true << false;
        // Tabs, the ideographic space and the no-break space all count as blank, while a line
        // break alone is accepted as a name.
        QTest::newRow("blanks and tabs only") << u" \t\u3000\u00A0"_qs << true << false;
        QTest::newRow("a line break is not blank") << u"\n"_qs << true << true;
        QTest::newRow("no account") << u"Home"_qs << false << false;
        QTest::newRow("name and account") << u"Home"_qs << true << true;
    }
    void saveNeedsNameAndAccount()
    {
        QFETCH(QString, name);
        QFETCH(bool, account);
        QFETCH(bool, canSave);
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        WorkspaceEditorModel editor(store, Workspace());
        editor.setName(name);
        // Ticking acct-1 or not decides the account half of the rule.
        editor.setIncluded(u"acct-1"_qs, account);
        QCOMPARE(editor.canSave(), canSave);
        // Save is called even when it is not allowed, to show that it then stores nothing.
        editor.save();
        QCOMPARE(store.workspaces().size(), canSave ? 1 : 0);
    }

    void editing()
    {
        SidebarFixture fixture;
        MailStore &store = fixture.store();
        QList<Account> list{StoreFixtures::account(u"a"_qs, u"a@fixture.example"_qs),
                            StoreFixtures::account(u"b"_qs, u"b@fixture.example"_qs),
                            StoreFixtures::account(u"c"_qs, u"c@fixture.example"_qs)};
        store.setAccounts(list);
        // Each workspace holds one account, a or b, and c is in neither.
        const Workspace first = workspace(u"First"_qs, WorkspaceTint::blue, {u"a"_qs});
        const Workspace second = workspace(u"Second"_qs, WorkspaceTint::green, {u"b"_qs});
        store.setWorkspaces({first, second});
        store.setWorkspaceID(first.id);
        WorkspaceMenuModel menu(store);
        choose(menu, u"Edit “First”…"_qs);
        WorkspaceEditorModel *editor = menu.editor();
        QVERIFY(editor);
        QCOMPARE(editor->title(), u"Edit Workspace"_qs);

        // Ticked in the order C, A, B with A already in: the order of ticking, without doubles.
        editor->setIncluded(u"a"_qs, false);
        editor->setIncluded(u"c"_qs, true);
        editor->setIncluded(u"a"_qs, true);
        editor->setIncluded(u"b"_qs, true);
        editor->setIncluded(u"b"_qs, true);
        editor->setName(u"  Renamed"_qs);
        editor->setTint(int(WorkspaceTint::orange));
        // 42 is not a tint, so it is ignored and orange stays.
        editor->setTint(42);
        QCOMPARE(editor->tint(), int(WorkspaceTint::orange));
        QVariantList shown = editor->accounts();
        QCOMPARE(shown.size(), 3);
        // All three accounts are listed, and the first is labelled by name and address joined with
        // a middle dot.
        QCOMPARE(shown.at(0).toMap().value(u"label"_qs).toString(), u"Work · a@fixture.example"_qs);
        QVERIFY(shown.at(2).toMap().value(u"included"_qs).toBool());

        QSignalSpy finished(editor, &WorkspaceEditorModel::finished);
        editor->save();
        // Save emits finished exactly once.
        QCOMPARE(finished.size(), 1);
        const Workspace saved = store.workspaces().first();
        QCOMPARE(saved.id, first.id);
        // The name is saved as typed, leading blanks kept; the edited workspace keeps its ID and
        // first place, and the second one is untouched.
        QCOMPARE(saved.name, u"  Renamed"_qs);
        QCOMPARE(saved.tint, WorkspaceTint::orange);
        QCOMPARE(saved.accountIDs, (QList<QString>{u"c"_qs, u"a"_qs, u"b"_qs}));
        QCOMPARE(store.workspaces().at(1), second);
        // Editing keeps the same workspace chosen, and the menu drops its editor once the sheet
        // finishes.
        QCOMPARE(store.listScope().workspaceID(), std::optional<QString>(first.id));
        QTRY_COMPARE(menu.editor(), nullptr);

        // Deleted elsewhere while the sheet was open: it turns into a new one and Save appends it.
        choose(menu, u"Edit “  Renamed”…"_qs);
        editor = menu.editor();
        // The store loses First while its editor is open: the title switches at once, and Save
        // appends it under its old ID.
        store.setWorkspaces({second});
        QCOMPARE(editor->title(), u"New Workspace"_qs);
        editor->save();
        QCOMPARE(store.workspaces().size(), 2);
        QCOMPARE(store.workspaces().last().id, first.id);

        // Cancel writes nothing.
        const QList<Workspace> kept = store.workspaces();
        // The new sheet gets a name and an account, so Cancel has something to drop.
        choose(menu, u"New Workspace…"_qs);
        menu.editor()->setName(u"Scratch"_qs);
        menu.editor()->setIncluded(u"a"_qs, true);
        menu.editor()->cancel();
        QCOMPARE(store.workspaces(), kept);
    }
};

QTEST_MAIN(tst_Workspaces)
#include "tst_Workspaces.moc"
