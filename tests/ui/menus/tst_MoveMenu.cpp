/*
 * Checks MoveMenu::items, the folder rows of the Move menu. describe() flattens them into one line
 * per row, which is compared with expected lists built from the fixture's accounts. The accounts
 * of the given ids decide which accounts get their own headed sections and which fall under the
 * "Another Account" submenu. Another test runs a folder row's action. The last checks
 * MoveToPrompt::anchor's rectangle for a pointer inside a window, outside it, and with no window.
 */
#include "MenuStore.h"
#include "MoveMenu.h"
#include "MoveToPrompt.h"

#include <QtTest>

// The move destinations per kind of account and folder: own accounts first in stored order, other
// real accounts behind "Another Account", sample accounts only as own accounts.
class tst_MoveMenu : public QObject {
    Q_OBJECT

    // One line a row: "# header", "—", "> submenu", "title [icon]", children indented by two spaces.
    static QStringList describe(const QList<DropItem> &rows, const QString &indent = {})
    {
        QStringList out;
        for (const DropItem &row : rows) {
            const QString glyph = row.glyph ? u" ["_qs + row.glyph->name + u']' : QString();
            switch (row.kind) {
            case DropItem::Kind::header: out << indent + u"# "_qs + row.title; break;
            case DropItem::Kind::divider: out << indent + u"—"_qs; break;
            case DropItem::Kind::submenu:
                out << indent + u"> "_qs + row.title + glyph;
                // Children are flattened right after their submenu line, two spaces deeper per
                // level.
                out << describe(row.children, indent + u"  "_qs);
                break;
            default: out << indent + row.title + glyph; break;
            }
            // Any row that is disabled, checked, destructive, or has a detail or shortcut adds a
            // marker line, so the comparison fails on it.
            if (!row.enabled || row.checked || row.destructive || row.detail || row.shortcut)
                out << indent + u"(unexpected state)"_qs;
        }
        return out;
    }

private slots:
    void items_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("expected");
        // Rows show role names rather than server names, so INBOX appears as Inbox and Junk as
        // Spam; the user folder keeps its path.
        const QStringList work{u"# Work"_qs, u"Inbox [archive-02]"_qs, u"Sent [sent]"_qs, u"Drafts [mail-edit-01]"_qs,
                               u"Archive [archive-03]"_qs, u"Spam [spam]"_qs, u"Trash [delete-02]"_qs,
                               u"Projects/Alpha [folder-01]"_qs};
        // Home's "Sent Items" appears as Sent because of its sent role.
        const QStringList homeFolders{u"Inbox [archive-02]"_qs, u"Sent [sent]"_qs};
        const QStringList another{u"—"_qs, u"> Another Account [folder-transfer]"_qs};
        const auto indented = [](const QStringList &lines, int depth) {
            QStringList out;
            for (const QString &line : lines)
                out << QString(depth * 2, u' ') + line;
            return out;
        };
        // Home and Fresh sit under Another Account, and Fresh is an empty submenu because it has
        // no folder list; the sample account is absent.
        QTest::newRow("one work message") << QStringList{u"work/INBOX"_qs}
            << work + another + QStringList{u"  > Home"_qs} + indented(homeFolders, 2) + QStringList{u"  > Fresh"_qs};
        // The home id comes first, yet Work's section leads: own accounts follow the stored order,
        // not the order of the ids.
        QTest::newRow("two accounts, ids in reverse order")
            << QStringList{u"home/INBOX"_qs, u"work/Archive"_qs}
            << work + QStringList{u"# Home"_qs} + homeFolders + another + QStringList{u"  > Fresh"_qs};
        // Only here does Sample appear, as the own account, and Work then moves under Another
        // Account.
        QTest::newRow("a sample message is an own account")
            << QStringList{u"sample/INBOX"_qs}
            << QStringList{u"# Sample"_qs, u"Inbox [archive-02]"_qs} + another + QStringList{u"  > Work"_qs}
                   + indented(work.mid(1), 2) + QStringList{u"  > Home"_qs} + indented(homeFolders, 2)
                   + QStringList{u"  > Fresh"_qs};
        // An id without a slash is passed as it is; the store knows none of these, so no account
        // counts as own.
        QTest::newRow("unknown ids list every real account")
            << QStringList{u"nowhere"_qs}
            << another + QStringList{u"  > Work"_qs} + indented(work.mid(1), 2) + QStringList{u"  > Home"_qs}
                   + indented(homeFolders, 2) + QStringList{u"  > Fresh"_qs};
        QTest::newRow("no ids") << QStringList{}
            << another + QStringList{u"  > Work"_qs} + indented(work.mid(1), 2) + QStringList{u"  > Home"_qs}
                   + indented(homeFolders, 2) + QStringList{u"  > Fresh"_qs};
        // Fresh gets no headed section even though it holds a message, because it has no folders;
        // with all three real accounts own, the divider and Another Account disappear.
        QTest::newRow("every real account holds one: no other account")
            << QStringList{u"work/INBOX"_qs, u"home/INBOX"_qs, u"fresh/INBOX"_qs}
            << work + QStringList{u"# Home"_qs} + homeFolders;
    }
    void items()
    {
        QFETCH(QStringList, messages);
        QFETCH(QStringList, expected);
        MenuStore fixture;
        QList<QString> ids;
        std::uint32_t uid = 1;
        for (const QString &where : messages) {
            const qsizetype slash = where.indexOf(u'/');
            // Entries with a slash become messages with rising uids, and the rest are used
            // directly as ids.
            ids << (slash < 0 ? where : fixture.add(where.left(slash), where.mid(slash + 1), uid++));
        }
        QCOMPARE(describe(MoveMenu::items(ids, fixture.store())), expected);
    }

    // A folder row moves exactly the given ids, unknown ones included, to that folder; the folder
    // already holding the messages is offered too.
    void choosingAFolderMoves()
    {
        MenuStore fixture;
        const QString first = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString second = fixture.add(u"work"_qs, u"INBOX"_qs, 2);
        // The unknown id rides along with a known one, and only the known message exists to be
        // moved.
        const QList<DropItem> rows = MoveMenu::items({first, u"unknown"_qs}, fixture.store());
        const auto alpha = std::find_if(rows.cbegin(), rows.cend(),
                                        [](const DropItem &row) { return row.title == u"Projects/Alpha"; });
        QVERIFY(alpha != rows.cend() && alpha->action);
        alpha->action();
        // The moved message is looked up by its Message-ID rather than by the id it had before the
        // move.
        const auto moved = std::find_if(fixture.store().messages().cbegin(), fixture.store().messages().cend(),
                                        [](const MessageSummary &m) { return m.messageID == u"m1.work@fixture.example"; });
        QVERIFY(moved != fixture.store().messages().cend());
        QCOMPARE(moved->folderRawPath, u"Projects/Alpha"_qs);
        // The second message was not passed in, so it stays in INBOX.
        QCOMPARE(fixture.message(second).folderRawPath, u"INBOX"_qs);
        // Row 0 is the Work header and row 1 is Inbox, the folder the first message is already in.
        QCOMPARE(rows.at(1).title, u"Inbox"_qs);
    }

    // The "Move To…" command's drop-down hangs at the pointer inside the window, else near the top
    // of the window, 1 point wide and 2 high.
    void promptAnchor_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QRectF>("expected");
        // Inside the frame the rect sits at the pointer's x and covers the 2 points above its y,
        // so it starts at (300, 198).
        QTest::newRow("pointer inside") << true << QPointF(300, 200) << QRectF(300, 198, 1, 2);
        // For the frame at (100, 50) the pointer at (2000, 10) is ignored, and the rect sits at x
        // 490, y 138, ending at y 140.
        QTest::newRow("pointer outside") << true << QPointF(2000, 10) << QRectF(100 + 500 - 110, 50 + 90 - 2, 1, 2);
        // With no window the pointer is used as given, even though it lies outside the frame used
        // in the other rows.
        QTest::newRow("no window") << false << QPointF(2000, 10) << QRectF(2000, 8, 1, 2);
    }
    void promptAnchor()
    {
        QFETCH(bool, window);
        QFETCH(QPointF, pointer);
        QFETCH(QRectF, expected);
        // The frame is 1000 by 700 at (100, 50), so (300, 200) is inside it and (2000, 10) is not.
        const std::optional<QRectF> frame = window ? std::optional<QRectF>(QRectF(100, 50, 1000, 700)) : std::nullopt;
        QCOMPARE(MoveToPrompt::anchor(frame, pointer), expected);
    }
};

QTEST_MAIN(tst_MoveMenu)
#include "tst_MoveMenu.moc"
