#include "DeepTest.h"

#include "ConsoleModes.h"
#include "MailStore.h"
#include "TestModes.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

int passes = 0;
QStringList failed;

// Exit statuses are bytes; a saturated count still says "many".
constexpr int maxStatus = 100;
// Gives the application's event loop time to settle before the first check.
constexpr int startDelayMs = 1200;

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void runAll()
{
    MailStore &store = MailStore::shared();
    const auto real = std::count_if(store.accounts().cbegin(), store.accounts().cend(),
                                    [](const Account &account) { return !account.isDemo; });
    DeepTest::check(u"Test run keeps real accounts out"_qs, real == 0 && TestModes::any(),
                    [real] { return QString::number(real) + u" real"_qs; });

    const bool hasSample = std::any_of(store.accounts().cbegin(), store.accounts().cend(),
                                       [](const Account &account) { return account.isDemo; });
    if (!hasSample)
        store.installDemo();
    store.setWorkspaceID(std::nullopt);
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    store.changeSettings([](AppSettings &settings) { settings.smartInbox = true; });
    store.changeSettings([](AppSettings &settings) { settings.markRead = MarkReadPolicy::never; });
    store.changeSettings([](AppSettings &settings) { settings.layout = MailLayout::columns; });

    // Groups whose subsystems have not landed are not run; they join in their own order as they do.
    DeepTest::mime();
    DeepTest::imap();
    DeepTest::sorting();
    DeepTest::search(store);
    DeepTest::saving();
    DeepTest::storageUpgrade();
    DeepTest::addresses();
    DeepTest::readerSafetyMore();
}

} // namespace

namespace DeepTest {

void run()
{
    QTimer::singleShot(startDelayMs, [] {
        runAll();
        printLine(summary(passes, failed));
        ConsoleModes::finish(std::min(int(failed.size()), maxStatus));
    });
}

QString summary(int passCount, const QStringList &failedTitles)
{
    if (failedTitles.isEmpty())
        return u"\nAll %1 deep checks passed."_qs.arg(passCount);
    return u"\n%1 of %2 deep check(s) failed:\n  - "_qs.arg(failedTitles.size()).arg(passCount + failedTitles.size())
        + failedTitles.join(u"\n  - "_qs);
}

void check(const QString &title, bool ok, const std::function<QString()> &detail)
{
    if (ok) {
        ++passes;
        printLine(u"  ✓ "_qs + title);
        return;
    }
    failed.append(title);
    printLine(u"  ✗ "_qs + title + u"  — "_qs + (detail ? detail() : QString()));
}

void setupFailed(const QString &title, const QString &detail)
{
    failed.append(title);
    printLine(u"  ✗ "_qs + title + u"  — "_qs + detail);
}

void header(const QString &text)
{
    printLine(text);
}

void show(MailStore &store, const MailboxSelection &selection)
{
    if (store.rail() != RailSection::mail)
        store.setRail(RailSection::mail);
    store.setSearchText(QString());
    if (store.filter() != ListFilter::none)
        store.setFilter(ListFilter::none);
    store.setFocusedAccountID(std::nullopt);
    store.setWorkspaceID(std::nullopt);
    store.setSelection(selection);
}

} // namespace DeepTest
