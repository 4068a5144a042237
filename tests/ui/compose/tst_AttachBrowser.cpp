/*
 * Checks the attach panel's folder model against a temporary folder, made once per run, that holds
 * four files, one of them hidden, and two subfolders. Each test builds its own AttachBrowser and
 * opens that folder. choosing() replays text steps and compares the names that take() returns.
 * cleanup() empties the static folder memory after every test.
 */
#include "AttachBrowser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The attach panel's folder on a small fixture: what it lists and in which order, the sizes as the
// attachment chips write them, which entries each way of choosing leaves chosen, moving between
// folders, and the folder kept for the next opening.
class tst_AttachBrowser : public QObject {
    Q_OBJECT
    QTemporaryDir m_folder;

    // Reads one role from every row as text, so flags come back as "true"/"false" and a folder's
    // missing size comes back as an empty string.
    QStringList names(const AttachBrowser &browser, int role) const
    {
        QStringList values;
        for (int row = 0; row < browser.rowCount(); ++row)
            values.append(browser.data(browser.index(row), role).toString());
        return values;
    }
    // Keeps only each URL's last path part, so results compare the same wherever the temporary
    // folder lives.
    static QStringList fileNames(const QList<QUrl> &urls)
    {
        QStringList found;
        for (const QUrl &url : urls)
            found.append(url.fileName());
        return found;
    }

private slots:
    void initTestCase()
    {
        // The sizes hit each unit: 12 stays in bytes, 1'500 gives 1.5 kB and 38'440 gives 38.4 kB,
        // so a kilobyte here is 1000 bytes. .hidden is the entry the listing must leave out.
        for (const auto &[name, bytes] : {std::pair{u"notes.md"_qs, 12}, std::pair{u"Budget.csv"_qs, 38'440},
                                          std::pair{u"agenda.txt"_qs, 1'500}, std::pair{u".hidden"_qs, 3}}) {
            QFile file(m_folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        }
        // archive and Photos differ in case, so their order shows that sorting ignores case.
        QVERIFY(QDir(m_folder.path()).mkdir(u"Photos"_qs));
        QVERIFY(QDir(m_folder.path()).mkdir(u"archive"_qs));
    }
    // Clearing the hooks keeps the lambdas that remembersTheFolder installs, which capture one of
    // its locals, from being called after it returns.
    void cleanup() { AttachBrowser::setMemory({}, {}); }

    // Folders first, then files, by name whatever the case; hidden entries left out; sizes in the
    // chips' decimal units, none for a folder.
    void listing()
    {
        AttachBrowser browser;
        browser.open(m_folder.path());
        // By code point, Photos and Budget.csv would sort first; case-insensitive order puts
        // archive and agenda.txt ahead of them.
        QCOMPARE(names(browser, AttachBrowser::nameRole),
                 (QStringList{u"archive"_qs, u"Photos"_qs, u"agenda.txt"_qs, u"Budget.csv"_qs, u"notes.md"_qs}));
        QCOMPARE(names(browser, AttachBrowser::sizeRole),
                 (QStringList{QString(), QString(), u"1.5 kB"_qs, u"38.4 kB"_qs, u"12 bytes"_qs}));
        QCOMPARE(names(browser, AttachBrowser::isFolderRole),
                 (QStringList{u"true"_qs, u"true"_qs, u"false"_qs, u"false"_qs, u"false"_qs}));
        QCOMPARE(browser.current(), 0);
        QCOMPARE(browser.chosenCount(), 0);
    }

    void choosing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("taken");
        // Rows: 0 archive, 1 Photos, 2 agenda.txt, 3 Budget.csv, 4 notes.md.
        QTest::newRow("a click chooses one") << QStringList{u"click 2"_qs} << QStringList{u"agenda.txt"_qs};
        QTest::newRow("a second click replaces it") << QStringList{u"click 2"_qs, u"click 4"_qs}
                                                     << QStringList{u"notes.md"_qs};
        QTest::newRow("Ctrl+click adds") << QStringList{u"click 2"_qs, u"ctrl 4"_qs}
                                         << QStringList{u"agenda.txt"_qs, u"notes.md"_qs};
        QTest::newRow("Ctrl+click takes away") << QStringList{u"click 2"_qs, u"ctrl 3"_qs, u"ctrl 2"_qs}
                                               << QStringList{u"Budget.csv"_qs};
        // The plain click on row 1 is the anchor, so Shift+click on 3 takes rows 1 to 3.
        QTest::newRow("Shift+click runs from the last click")
            << QStringList{u"click 1"_qs, u"shift 3"_qs} << QStringList{u"Photos"_qs, u"agenda.txt"_qs, u"Budget.csv"_qs};
        // Here the Ctrl+click on 3 becomes the anchor, so Shift+4 gives rows 3 to 4 and archive is
        // dropped.
        QTest::newRow("Shift+click after Ctrl+click runs from it")
            << QStringList{u"click 0"_qs, u"ctrl 3"_qs, u"shift 4"_qs} << QStringList{u"Budget.csv"_qs, u"notes.md"_qs};
        QTest::newRow("Down moves the choice") << QStringList{u"click 2"_qs, u"down"_qs} << QStringList{u"Budget.csv"_qs};
        QTest::newRow("Shift+Down extends it") << QStringList{u"click 2"_qs, u"shift-down"_qs, u"shift-down"_qs}
                                               << QStringList{u"agenda.txt"_qs, u"Budget.csv"_qs, u"notes.md"_qs};
        QTest::newRow("Down stops at the last row") << QStringList{u"click 4"_qs, u"down"_qs} << QStringList{u"notes.md"_qs};
        // Space on row 3 unchooses it, and with nothing chosen take() returns the current row.
        QTest::newRow("Space on the one chosen: none chosen, the current one goes")
            << QStringList{u"click 3"_qs, u"space"_qs} << QStringList{u"Budget.csv"_qs};
        QTest::newRow("Space adds the current one") << QStringList{u"click 2"_qs, u"ctrl 4"_qs, u"space"_qs}
                                                    << QStringList{u"agenda.txt"_qs};
        QTest::newRow("files and folders together") << QStringList{u"click 0"_qs, u"ctrl 4"_qs}
                                                    << QStringList{u"archive"_qs, u"notes.md"_qs};
        QTest::newRow("Ctrl+A chooses all")
            << QStringList{u"all"_qs}
            << QStringList{u"archive"_qs, u"Photos"_qs, u"agenda.txt"_qs, u"Budget.csv"_qs, u"notes.md"_qs};
        QTest::newRow("nothing chosen: the first row") << QStringList{} << QStringList{u"archive"_qs};
    }
    // The first word of a step picks the action and the second, where present, the row. A word
    // that matches nothing falls through to chooseAll().
    void choosing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, taken);
        AttachBrowser browser;
        browser.open(m_folder.path());
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
            if (words[0] == u"click" || words[0] == u"ctrl" || words[0] == u"shift") {
                const int modifiers = words[0] == u"ctrl" ? int(Qt::ControlModifier) : words[0] == u"shift" ? int(Qt::ShiftModifier) : 0;
                browser.press(words[1].toInt(), modifiers);
            } else if (words[0] == u"down" || words[0] == u"shift-down") {
                // move(1, …) goes one row down, replacing the choice, or with Shift extends it
                // from the anchor.
                browser.move(1, words[0] == u"shift-down" ? int(Qt::ShiftModifier) : 0);
            } else if (words[0] == u"space") {
                browser.toggleCurrent();
            } else {
                browser.chooseAll();
            }
        }
        QCOMPARE(fileNames(browser.take()), taken);
    }

    // A folder's row opens it, a file's does not; going up puts the keyboard on the folder left.
    void folders()
    {
        AttachBrowser browser;
        browser.open(m_folder.path());
        // Row 2 is agenda.txt, a file, so enter() refuses it; row 1 is the Photos folder.
        QVERIFY(!browser.enter(2));
        QVERIFY(browser.enter(1));
        QCOMPARE(browser.title(), u"Photos"_qs);
        QCOMPARE(browser.rowCount(), 0);
        // The empty folder has no current row, so take() has no fallback and returns nothing.
        QCOMPARE(browser.current(), -1);
        QVERIFY(browser.take().isEmpty());
        browser.up();
        QCOMPARE(browser.folder(), QDir(m_folder.path()).absolutePath());
        // Row 1 is Photos, the folder just left.
        QCOMPARE(browser.current(), 1);
        browser.open(u"/"_qs);
        QVERIFY(!browser.canGoUp());
    }

    // The folder attached from is where the next panel opens: in the application's place when it
    // has one, else for this run; a remembered folder that has gone opens the home folder.
    void remembersTheFolder()
    {
        const QString photos = QDir(m_folder.path()).absoluteFilePath(u"Photos"_qs);
        {
            // take() is what records the folder, and this browser is gone before the next one
            // starts.
            AttachBrowser browser;
            browser.open(m_folder.path());
            browser.press(2, 0);
            QCOMPARE(browser.take().size(), 1);
        }
        AttachBrowser next;
        next.start();
        QCOMPARE(next.folder(), QDir(m_folder.path()).absolutePath());

        QString kept = photos;
        // From here the folder is read and written only through these hooks, both over kept.
        AttachBrowser::setMemory([&kept] { return kept; }, [&kept](const QString &folder) { kept = folder; });
        next.start();
        QCOMPARE(next.folder(), photos);
        next.open(m_folder.path());
        next.press(4, 0);
        next.take();
        // take() stored the folder attached from, replacing the Photos folder that start() had
        // opened.
        QCOMPARE(kept, QDir(m_folder.path()).absolutePath());
        // A remembered folder that no longer exists makes start() open the home folder.
        kept = m_folder.filePath(u"gone"_qs);
        next.start();
        QCOMPARE(next.folder(), QDir::homePath());
    }
};

QTEST_GUILESS_MAIN(tst_AttachBrowser)
#include "tst_AttachBrowser.moc"
