/*
 * Runs child processes through ProcessRunner::run and hands the run to TestSupport::run to get a
 * Result. Each test checks the exit status, the captured standard output and error, and the
 * timedOut flag. runShell wraps /bin/sh -c with the system environment and the temporary
 * directory. When a child is ended by a signal, the tests expect status to hold that signal's
 * number.
 */
#include "AIError.h"
#include "ProcessRunner.h"
#include "RunTask.h"

#include <QtTest>

#include <csignal>

// Child processes: input and both outputs in full, exit codes, the killing time-out, start failures
// and stop requests.
class tst_ProcessRunner : public QObject {
    Q_OBJECT

private slots:
    void catEchoesStandardInput();
    void floodingChildIsDrained();
    void absentInputIsEndOfFile();
    void emptyEnvironmentStaysEmpty();
    void timeoutTerminatesThenKills_data();
    void timeoutTerminatesThenKills();
    void missingExecutableFailsAtOnce();
    void stopRequestTerminates();
};

namespace {

// Defaults to a 20 s limit, no standard input and a default stop_token, which has no stop state
// and so never asks for a stop.
ProcessRunner::Result runShell(const QString &script, int timeoutMs = 20'000, std::optional<QString> input = std::nullopt,
                               std::stop_token stop = {})
{
    return TestSupport::run(ProcessRunner::run(u"/bin/sh"_qs, {u"-c"_qs, script}, QProcessEnvironment::systemEnvironment(),
                                               QDir::tempPath(), std::move(input), timeoutMs, stop));
}

} // namespace

void tst_ProcessRunner::catEchoesStandardInput()
{
    // Non-ASCII text and a missing final newline check that the input comes back byte for byte,
    // with nothing added.
    const QString text = u"Grüße aus Köln\nzweite Zeile"_qs;
    const ProcessRunner::Result result = TestSupport::run(ProcessRunner::run(
        u"/bin/cat"_qs, {}, QProcessEnvironment::systemEnvironment(), QDir::tempPath(), text, 20'000));
    QCOMPARE(result.status, 0);
    QCOMPARE(result.stdoutText, text);
    QVERIFY(!result.timedOut);
}

void tst_ProcessRunner::floodingChildIsDrained()
{
    // Three million bytes is far more than a pipe buffer holds, so the child can only finish if
    // its output is read while it runs. Standard error and exit code 3 must still come through
    // beside it.
    const ProcessRunner::Result result
        = runShell(u"head -c 3000000 /dev/zero | tr '\\0' a; echo oops >&2; exit 3"_qs);
    QCOMPARE(result.status, 3);
    QCOMPARE(result.stdoutText.size(), 3'000'000);
    QCOMPARE(result.stderrText, u"oops\n"_qs);
    QVERIFY(!result.timedOut);
}

void tst_ProcessRunner::absentInputIsEndOfFile()
{
    // With no input, cat must see end of file at once; if it waited, the 5 s limit would set
    // timedOut and "done" would not appear.
    const ProcessRunner::Result result = runShell(u"cat; echo done"_qs, 5'000);
    QCOMPARE(result.stdoutText, u"done\n"_qs);
    QVERIFY(!result.timedOut);
}

void tst_ProcessRunner::emptyEnvironmentStaysEmpty()
{
    // Confirms the test's own environment has PATH, so the empty output below shows the child got
    // the empty environment rather than inheriting it.
    QVERIFY(qEnvironmentVariableIsSet("PATH"));
    const ProcessRunner::Result result = TestSupport::run(
        ProcessRunner::run(u"/usr/bin/env"_qs, {}, QProcessEnvironment(), QDir::tempPath(), std::nullopt, 5'000));
    QCOMPARE(result.status, 0);
    QCOMPARE(result.stdoutText, QString());
}

void tst_ProcessRunner::timeoutTerminatesThenKills_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("signal");
    QTest::newRow("sleep ends on terminate") << u"exec sleep 30"_qs << int(SIGTERM);
    // trap '' TERM makes the shell ignore SIGTERM, so only the later SIGKILL can end the loop.
    QTest::newRow("ignores terminate, killed 3 s later") << u"trap '' TERM; while :; do sleep 0.1; done"_qs << int(SIGKILL);
}

void tst_ProcessRunner::timeoutTerminatesThenKills()
{
    QFETCH(QString, script);
    QFETCH(int, signal);
    // A 500 ms limit is short against both scripts, so the time limit always triggers.
    const ProcessRunner::Result result = runShell(script, 500);
    QVERIFY(result.timedOut);
    // Which signal ended the child tells terminate from the later kill, without timing the run.
    QCOMPARE(result.status, signal);
}

void tst_ProcessRunner::missingExecutableFailsAtOnce()
{
    // Stays empty if no AIError is thrown, so the startsWith check below then fails.
    QString failure;
    try {
        TestSupport::run(ProcessRunner::run(u"/nonexistent/tool"_qs, {}, QProcessEnvironment(), QDir::tempPath(),
                                            std::nullopt, 20'000));
    } catch (const AIError &error) {
        QCOMPARE(error.kind(), AIError::Kind::unavailable);
        failure = error.description();
    }
    // A run that waited out its 20 s would end as timed out, not as a start failure.
    QVERIFY2(failure.startsWith(u"Couldn't start tool: "_qs), qPrintable(failure));
}

void tst_ProcessRunner::stopRequestTerminates()
{
    std::stop_source source;
    // The stop is requested at 300 ms, long before the 20 s limit.
    QTimer::singleShot(300, [&source] { source.request_stop(); });
    const ProcessRunner::Result result = runShell(u"exec sleep 30"_qs, 20'000, std::nullopt, source.get_token());
    // Ended by SIGTERM and not by the time limit: the stop, not the clock, ended it.
    QVERIFY(!result.timedOut);
    // 15 is SIGTERM, the signal a stop request is expected to send.
    QCOMPARE(result.status, 15);
}

QTEST_GUILESS_MAIN(tst_ProcessRunner)
#include "tst_ProcessRunner.moc"
