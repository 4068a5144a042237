/*
 * Tests SyncProgress on its own, built from a getter for the account list and a callback told
 * which field changed. ToldOnce tables turn setter calls into steps and compare the fields
 * reported against the expected count, both for whole-field setters and for per-account setStatus
 * and setUpdated. Other tests check that per-account setters replace or add one entry and leave
 * the rest, which phases count as checking, and the wording of updatedAgo. They also check how
 * updatedText picks between "Checking for mail…", an error sentence and the time of the latest
 * pass.
 */
#include "SyncProgress.h"

#include "Timestamp.h"
#include "ToldOnce.h"

#include <QtTest>

using Field = SyncProgress::Field;
using Phase = SyncStatus::Phase;
using Table = ToldOnce<SyncProgress, Field>;
using Step = Table::Step;
using Steps = Table::Steps;
using States = QHash<QString, SyncStatus>;
using Times = QHash<QString, double>;

// Registered so that step lists and status maps can be test data columns.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(States)

// Where synchronisation stands, without a store: each field is told once per real change, and the
// "Updated" line picks what it says from the phases, the accounts and the last passes.
class tst_SyncProgress : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldOnce_data();
    void changesAreToldOnce();
    void entriesChangeInPlace();
    void checking();
    void updatedAgo_data();
    void updatedAgo();
    void updatedText_data();
    void updatedText();
};

namespace {

// A fixed current time in seconds keeps every row independent of the real clock.
constexpr double now = 1'760'000'000;

// Each entry names a row, the field its setter must report, and three values: an empty one and two
// that differ only slightly, so even a small difference must count as a change.
QList<Table::Values> fieldValues()
{
    using S = SyncProgress;
    // Wraps a setter pointer and a value into one step for the table.
    const auto setting = [](auto setter, auto value) { return Table::setting(setter, value); };
    return {
        {"accounts needing sign-in", Field::accountsNeedingSignIn,
         setting(&S::setAccountsNeedingSignIn, QSet<QString>()),
         setting(&S::setAccountsNeedingSignIn, QSet<QString>{u"a"_qs}),
         setting(&S::setAccountsNeedingSignIn, QSet<QString>{u"a"_qs, u"b"_qs})},
        // A status that differs only in its message or keychain flag is a change.
        {"sync state", Field::syncState, setting(&S::setSyncState, States()),
         setting(&S::setSyncState, States{{u"a"_qs, {Phase::error, u"Refused"_qs, false}}}),
         setting(&S::setSyncState, States{{u"a"_qs, {Phase::error, u"Refused"_qs, true}}})},
        {"last updated", Field::lastUpdated, setting(&S::setLastUpdated, Times()),
         setting(&S::setLastUpdated, Times{{u"a"_qs, now}}), setting(&S::setLastUpdated, Times{{u"a"_qs, now + 1}})},
    };
}

// Only the id and the demo flag matter to the code under test here.
Account account(const QString &id, bool demo)
{
    Account made;
    made.id = id;
    made.isDemo = demo;
    return made;
}

} // namespace

void tst_SyncProgress::changesAreToldOnce_data()
{
    // Whole-field rows come first; the rows below reuse their columns: field, steps, and the
    // expected number of reports.
    Table::addRows(fieldValues());
    // One account's entry, changed in place: a first entry is a change even at the default status.
    const auto status = [](const QString &id, Phase phase) -> Step {
        return [=](SyncProgress &progress) { progress.setStatus(id, {phase, std::nullopt, false}); };
    };
    const auto passed = [](const QString &id, double time) -> Step {
        return [=](SyncProgress &progress) { progress.setUpdated(id, time); };
    };
    const QString a = u"a"_qs;
    const QString b = u"b"_qs;
    // Even an idle status is a change when the account had no entry yet.
    QTest::newRow("one status: a first one") << Field::syncState << Steps{status(a, Phase::idle)} << 1;
    QTest::newRow("one status: the same again")
        << Field::syncState << Steps{status(a, Phase::syncing), status(a, Phase::syncing)} << 1;
    QTest::newRow("one status: changed")
        << Field::syncState << Steps{status(a, Phase::syncing), status(a, Phase::idle)} << 2;
    // A second account adds an entry, which is a change even with an equal status.
    QTest::newRow("one status: another account")
        << Field::syncState << Steps{status(a, Phase::syncing), status(b, Phase::syncing)} << 2;
    QTest::newRow("one pass: a first one") << Field::lastUpdated << Steps{passed(a, now)} << 1;
    QTest::newRow("one pass: the same again") << Field::lastUpdated << Steps{passed(a, now), passed(a, now)} << 1;
    // One second later is a change.
    QTest::newRow("one pass: a later one") << Field::lastUpdated << Steps{passed(a, now), passed(a, now + 1)} << 2;
    QTest::newRow("one pass: another account")
        << Field::lastUpdated << Steps{passed(a, now), passed(b, now)} << 2;
}

void tst_SyncProgress::changesAreToldOnce()
{
    // The getter returns a reference, so this list must outlive the SyncProgress built on it.
    const QList<Account> accounts;
    QList<Field> fields;
    // Every reported field is appended, for Table::play to count.
    SyncProgress progress({[&accounts]() -> const QList<Account> & { return accounts; }},
                          {[&fields](Field changed) { fields.append(changed); }});
    Table::play(progress, fields);
}

void tst_SyncProgress::entriesChangeInPlace()
{
    const QList<Account> accounts;
    SyncProgress progress({[&accounts]() -> const QList<Account> & { return accounts; }}, {[](Field) {}});
    const SyncStatus refused{Phase::error, u"Refused"_qs, true};
    // Two default entries; setStatus then replaces b and adds c, leaving a as it was.
    progress.setSyncState({{u"a"_qs, {}}, {u"b"_qs, {}}});
    progress.setStatus(u"b"_qs, refused);
    progress.setStatus(u"c"_qs, {});
    QCOMPARE(progress.syncState(), (States{{u"a"_qs, {}}, {u"b"_qs, refused}, {u"c"_qs, {}}}));
    // setUpdated overwrites a's time and adds b without dropping a.
    progress.setLastUpdated({{u"a"_qs, now}});
    progress.setUpdated(u"a"_qs, now + 60);
    progress.setUpdated(u"b"_qs, now);
    QCOMPARE(progress.lastUpdated(), (Times{{u"a"_qs, now + 60}, {u"b"_qs, now}}));
}

void tst_SyncProgress::checking()
{
    const QList<Account> accounts;
    SyncProgress progress({[&accounts]() -> const QList<Account> & { return accounts; }}, {[](Field) {}});
    // With no entries nothing is under way.
    QVERIFY(!progress.checking());
    // Only connecting and syncing count as under way.
    const QList<std::pair<Phase, bool>> phases{{Phase::idle, false},
                                               {Phase::connecting, true},
                                               {Phase::syncing, true},
                                               {Phase::error, false},
                                               {Phase::offline, false}};
    for (const auto &[phase, underWay] : phases) {
        // b stays at the default status, so the overall answer follows a alone.
        progress.setSyncState({{u"a"_qs, {phase, std::nullopt, false}}, {u"b"_qs, {}}});
        QCOMPARE(progress.checking(u"a"_qs), underWay);
        QCOMPARE(progress.checking(), underWay);
        QVERIFY(!progress.checking(u"b"_qs));
        // An account without an entry is never checking.
        QVERIFY(!progress.checking(u"absent"_qs));
    }
}

void tst_SyncProgress::updatedAgo_data()
{
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("text");
    // Whole minutes are counted down: 119 s is still one minute.
    QTest::newRow("at once") << 0.0 << u"Updated just now"_qs;
    QTest::newRow("59.9 s") << 59.9 << u"Updated just now"_qs;
    // At exactly 60 s the count turns to 1 minute.
    QTest::newRow("60 s") << 60.0 << u"Updated 1 min ago"_qs;
    QTest::newRow("119.9 s") << 119.9 << u"Updated 1 min ago"_qs;
    QTest::newRow("120 s") << 120.0 << u"Updated 2 min ago"_qs;
    QTest::newRow("3599.9 s") << 3599.9 << u"Updated 59 min ago"_qs;
    // From an hour on, the time of the pass, not of now.
    QTest::newRow("3600 s") << 3600.0 << u"Updated at <latest>"_qs;
    QTest::newRow("a day and an hour") << 90000.0 << u"Updated at <latest>"_qs;
    // A negative elapsed time, as after the clock is set back, reads as just now.
    QTest::newRow("clock set back") << -500.0 << u"Updated just now"_qs;
}

void tst_SyncProgress::updatedAgo()
{
    QFETCH(double, elapsed);
    QFETCH(QString, text);
    // The pass at 14:05 local time: the hours later it is 15:05, so a line with the time of now fails.
    const double latest = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(14, 5)));
    // The expected time uses the default locale's short format.
    text.replace(u"<latest>"_qs, QLocale().toString(QTime(14, 5), QLocale::ShortFormat));
    QCOMPARE(SyncProgress::updatedAgo(latest, latest + elapsed), text);
}

void tst_SyncProgress::updatedText_data()
{
    QTest::addColumn<bool>("realAccount");
    QTest::addColumn<States>("states");
    QTest::addColumn<Times>("updated");
    QTest::addColumn<QString>("text");
    // A default SyncStatus serves as the idle status.
    const SyncStatus idle;
    const SyncStatus connecting{Phase::connecting, std::nullopt, false};
    const SyncStatus syncing{Phase::syncing, std::nullopt, false};
    const SyncStatus refused{Phase::error, u"Password rejected"_qs, false};
    // An error with no message, unlike the one above.
    const SyncStatus silentError{Phase::error, std::nullopt, false};
    const SyncStatus offline{Phase::offline, std::nullopt, false};
    // With no pass recorded, the text falls back to just now.
    QTest::newRow("no pass yet: now") << true << States{} << Times{} << u"Updated just now"_qs;
    QTest::newRow("idle: the last pass") << true << States{{u"a"_qs, idle}} << Times{{u"a"_qs, now - 600}}
                                         << u"Updated 10 min ago"_qs;
    // The latest pass counts: b, 180 s ago, gives 3 minutes.
    QTest::newRow("the latest of several passes")
        << true << States{} << Times{{u"a"_qs, now - 7200}, {u"b"_qs, now - 180}, {u"c"_qs, now - 3000}}
        << u"Updated 3 min ago"_qs;
    // One connecting account is enough, whatever the others show.
    QTest::newRow("connecting") << true << States{{u"a"_qs, idle}, {u"b"_qs, connecting}}
                                << Times{{u"a"_qs, now - 600}} << u"Checking for mail…"_qs;
    QTest::newRow("syncing outranks an error") << true << States{{u"a"_qs, refused}, {u"b"_qs, syncing}} << Times{}
                                               << u"Checking for mail…"_qs;
    // With a real account in the list, an error's message becomes the whole line.
    QTest::newRow("an error with a real account: its sentence")
        << true << States{{u"a"_qs, refused}, {u"b"_qs, idle}} << Times{{u"b"_qs, now - 600}}
        << u"Password rejected"_qs;
    // When every account is a demo, the error's message is not shown.
    QTest::newRow("an error with sample accounts only: the time")
        << false << States{{u"a"_qs, refused}} << Times{{u"a"_qs, now - 600}} << u"Updated 10 min ago"_qs;
    QTest::newRow("an error without a sentence: the time")
        << true << States{{u"a"_qs, silentError}} << Times{{u"a"_qs, now - 600}} << u"Updated 10 min ago"_qs;
    // Being offline shows the time, not a sentence.
    QTest::newRow("offline: the time") << true << States{{u"a"_qs, offline}} << Times{{u"a"_qs, now - 600}}
                                       << u"Updated 10 min ago"_qs;
}

void tst_SyncProgress::updatedText()
{
    QFETCH(bool, realAccount);
    QFETCH(States, states);
    QFETCH(Times, updated);
    QFETCH(QString, text);
    // "demo" is always a demo; "a" is real only when the row asks for it.
    const QList<Account> accounts{account(u"demo"_qs, true), account(u"a"_qs, !realAccount)};
    SyncProgress progress({[&accounts]() -> const QList<Account> & { return accounts; }}, {[](Field) {}});
    progress.setSyncState(states);
    progress.setLastUpdated(updated);
    // The time is passed in, so the rows use the fixed now.
    QCOMPARE(progress.updatedText(now), text);
}

QTEST_GUILESS_MAIN(tst_SyncProgress)

#include "tst_SyncProgress.moc"
