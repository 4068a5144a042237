#include "ToastSlot.h"
#include "UndoHistory.h"

#include <QtTest>

// The undo history without a store: which entry an undo takes back, what it echoes, an empty history,
// and an undo that itself leaves an entry behind.
class tst_UndoHistory : public QObject {
    Q_OBJECT

private slots:
    void undoesNewestFirst_data();
    void undoesNewestFirst();
    void anEntryLeavesBeforeItsUndoRuns();
    void everyAssignmentTells();
};

namespace {

struct Toasted {
    QString message;
    QString icon;
    double seconds;
    friend bool operator==(const Toasted &, const Toasted &) = default;
};

// A history and what it did outside itself.
struct Recorded {
    int changes = 0;
    int nothingToUndo = 0;
    QList<Toasted> toasts;
    UndoHistory history{{[this] { ++changes; },
                         [this](const QString &message, const QString &icon, double seconds) {
                             toasts.append({message, icon, seconds});
                         },
                         [this] { ++nothingToUndo; }}};

    QStringList titles() const
    {
        QStringList titles;
        for (const UndoAction &entry : history.entries())
            titles.append(entry.title);
        return titles;
    }
};

} // namespace

void tst_UndoHistory::undoesNewestFirst_data()
{
    QTest::addColumn<QStringList>("pushed");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("nothingToUndo");

    QTest::newRow("empty: nothing runs") << QStringList() << 1 << QStringList() << QStringList() << 1;
    QTest::newRow("one of two: the newest") << QStringList{u"Archived"_qs, u"Snooze"_qs} << 1
                                            << QStringList{u"Snooze"_qs} << QStringList{u"Archived"_qs} << 0;
    QTest::newRow("all, newest first") << QStringList{u"Archived"_qs, u"Snooze"_qs, u"Mark as Read"_qs} << 3
                                       << QStringList{u"Mark as Read"_qs, u"Snooze"_qs, u"Archived"_qs}
                                       << QStringList() << 0;
    QTest::newRow("one more than there is") << QStringList{u"Move"_qs} << 2 << QStringList{u"Move"_qs}
                                            << QStringList() << 1;
}

void tst_UndoHistory::undoesNewestFirst()
{
    QFETCH(QStringList, pushed);
    QFETCH(int, undos);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, left);
    QFETCH(int, nothingToUndo);

    Recorded recorded;
    QStringList undone;
    for (const QString &title : std::as_const(pushed))
        recorded.history.push({title, [&undone, title] { undone.append(title); }});
    QCOMPARE(recorded.changes, pushed.size());
    for (int i = 0; i < undos; ++i)
        recorded.history.undoLast();

    QCOMPARE(undone, ran);
    QCOMPARE(recorded.titles(), left);
    QCOMPARE(recorded.nothingToUndo, nothingToUndo);
    // Each undo that ran told once and was echoed once; one that found nothing did neither.
    QCOMPARE(recorded.changes, pushed.size() + ran.size());
    QList<Toasted> echoes;
    for (const QString &title : std::as_const(ran))
        echoes.append({u"Undid "_qs + title, u"undo"_qs, ToastSlot::undoneSeconds});
    QCOMPARE(recorded.toasts, echoes);
}

void tst_UndoHistory::anEntryLeavesBeforeItsUndoRuns()
{
    // An undo that redoes part of its action pushes an entry of its own: that one must stay, and the
    // history the undo sees no longer holds the entry being taken back.
    Recorded recorded;
    QStringList seen;
    recorded.history.push({u"Older"_qs, [] {}});
    recorded.history.push({u"Move"_qs, [&recorded, &seen] {
                               seen = recorded.titles();
                               recorded.history.push({u"Pushed by the undo"_qs, [] {}});
                           }});
    recorded.history.undoLast();
    QCOMPARE(seen, QStringList{u"Older"_qs});
    QCOMPARE(recorded.titles(), (QStringList{u"Older"_qs, u"Pushed by the undo"_qs}));
    QCOMPARE(recorded.toasts.size(), 1);
    QCOMPARE(recorded.toasts.first().message, u"Undid Move"_qs);
}

void tst_UndoHistory::everyAssignmentTells()
{
    Recorded recorded;
    recorded.history.set({});
    recorded.history.set({});
    recorded.history.set({{u"Archived"_qs, [] {}}});
    QCOMPARE(recorded.changes, 3);
    QCOMPARE(recorded.titles(), QStringList{u"Archived"_qs});
}

QTEST_GUILESS_MAIN(tst_UndoHistory)
#include "tst_UndoHistory.moc"
