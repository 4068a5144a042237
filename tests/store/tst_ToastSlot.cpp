#include "ToastSlot.h"

#include "WhenDue.h"

#include <QtTest>

#include <memory>

// The toast slot without a store or a window: when a toast goes, what replacing it tells, and what an
// action or a dismissal may take down.
class tst_ToastSlot : public QObject {
    Q_OBJECT

private slots:
    void aReplacedToastsTimerLeavesItsSuccessor();
    void aToastPutUpWholeHasNoTimeOfItsOwn();
    void theSameIDIsTheSameToast();
    void actionsAndDismissals_data();
    void actionsAndDismissals();
    void aTimerDiesWithItsSlot();
};

namespace {

// The toast up when a timer due `delay` from now fires.
std::optional<Toast> toastWhenDue(const ToastSlot &slot, std::chrono::milliseconds delay)
{
    return whenDue(delay, [&slot] { return slot.current(); });
}

} // namespace

void tst_ToastSlot::aReplacedToastsTimerLeavesItsSuccessor()
{
    ToastSlot slot([] {});
    slot.show(u"A"_qs, u"archive"_qs, u"Undo"_qs, 0.2, {});
    slot.show(u"B"_qs, std::nullopt, std::nullopt, 1.5, {});
    const QString b = slot.current()->id;
    const std::optional<Toast> afterA = toastWhenDue(slot, std::chrono::milliseconds(300));
    QVERIFY(afterA);
    QCOMPARE(afterA->id, b);
    QTRY_VERIFY_WITH_TIMEOUT(!slot.current(), 30'000);

    // No time at all still shows the toast until the event loop runs.
    slot.show(u"Now"_qs, std::nullopt, std::nullopt, 0, {});
    QVERIFY(slot.current());
    QTRY_VERIFY_WITH_TIMEOUT(!slot.current(), 30'000);
}

void tst_ToastSlot::aToastPutUpWholeHasNoTimeOfItsOwn()
{
    ToastSlot slot([] {});
    slot.show(u"Shown"_qs, std::nullopt, std::nullopt, 0.1, {});
    Toast whole;
    whole.message = u"Whole"_qs;
    slot.set(whole);
    const std::optional<Toast> later = toastWhenDue(slot, std::chrono::milliseconds(200));
    QVERIFY(later);
    QCOMPARE(later->message, u"Whole"_qs);

    // Taken down by hand, a toast's timer has nothing left to do.
    slot.show(u"Dismissed"_qs, std::nullopt, std::nullopt, 0.1, {});
    slot.set(std::nullopt);
    QVERIFY(!toastWhenDue(slot, std::chrono::milliseconds(200)));
}

void tst_ToastSlot::theSameIDIsTheSameToast()
{
    int changes = 0;
    ToastSlot slot([&changes] { ++changes; });
    slot.show(u"Archived"_qs, std::nullopt, std::nullopt, 60, {});
    QCOMPARE(changes, 1);
    Toast sameID = *slot.current();
    sameID.message = u"Something else"_qs;
    slot.set(sameID);
    QCOMPARE(changes, 1);
    QCOMPARE(slot.current()->message, u"Something else"_qs);
    // The same words again are a new toast.
    slot.show(u"Archived"_qs, std::nullopt, std::nullopt, 60, {});
    QCOMPARE(changes, 2);
    slot.set(std::nullopt);
    slot.set(std::nullopt);
    QCOMPARE(changes, 3);
}

void tst_ToastSlot::actionsAndDismissals_data()
{
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("sameID");
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("after");
    QTest::newRow("action runs, toast goes") << true << true << false << 1 << QString();
    QTest::newRow("action's own toast stays") << true << true << true << 1 << u"Undid Archived"_qs;
    QTest::newRow("action of another toast") << true << false << false << 0 << u"Archived"_qs;
    QTest::newRow("dismissed") << false << true << false << 0 << QString();
    QTest::newRow("another toast dismissed") << false << false << false << 0 << u"Archived"_qs;
}

void tst_ToastSlot::actionsAndDismissals()
{
    QFETCH(bool, run);
    QFETCH(bool, sameID);
    QFETCH(bool, replaces);
    QFETCH(int, runs);
    QFETCH(QString, after);
    ToastSlot slot([] {});
    int ran = 0;
    slot.show(u"Archived"_qs, u"archive"_qs, u"Undo"_qs, 60, [&] {
        ++ran;
        if (replaces)
            slot.show(u"Undid Archived"_qs, u"undo"_qs, std::nullopt, 60, {});
    });
    const QString id = sameID ? slot.current()->id : u"gone"_qs;
    if (run)
        slot.runAction(id);
    else
        slot.dismiss(id);
    QCOMPARE(ran, runs);
    QCOMPARE(slot.current() ? slot.current()->message : QString(), after);
}

// The window may close with a toast up: its timer must not reach a slot that is gone.
void tst_ToastSlot::aTimerDiesWithItsSlot()
{
    int changes = 0;
    auto slot = std::make_unique<ToastSlot>([&changes] { ++changes; });
    slot->show(u"Closing"_qs, std::nullopt, std::nullopt, 0.05, {});
    slot.reset();
    QTest::qWait(150);
    QCOMPARE(changes, 1);
}

QTEST_GUILESS_MAIN(tst_ToastSlot)
#include "tst_ToastSlot.moc"
