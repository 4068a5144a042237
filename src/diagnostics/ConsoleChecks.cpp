/*
 * Formats a check result as one console line, prints lines, turns a failure count into an exit
 * status, and puts the window in the state a click on a sidebar mailbox gives. Lines go to a
 * callback when tests have set one, and otherwise straight to standard output.
 */
#include "ConsoleChecks.h"

#include "MailStore.h"

#include <algorithm>
#include <cstdio>

namespace {

// Exit statuses are bytes; a saturated count still says "many".
constexpr int maxStatus = 100;

// Empty until setOutputForTesting sets it, so print writes to standard output by default.
std::function<void(const QString &)> testOutput;

} // namespace

namespace ConsoleChecks {

QString line(const QString &title, bool ok, const QString &detail)
{
    if (ok)
        return u"  ✓ "_qs + title;
    return u"  ✗ "_qs + title + u"  — "_qs + detail;
}

void print(const QString &text)
{
    if (testOutput) {
        testOutput(text);
        return;
    }
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int exitStatus(qsizetype failures)
{
    // Negative counts give 0, and counts above the cap give it; for example, 250 failures give
    // 100.
    return int(std::clamp<qsizetype>(failures, 0, maxStatus));
}

void show(MailStore &store, const MailboxSelection &selection)
{
    // The section and the filter are set only when they differ, while the search text is cleared
    // every time. The selection is applied last.
    if (store.rail() != RailSection::mail)
        store.setRail(RailSection::mail);
    store.setSearchText(QString());
    if (store.listScope().filter() != ListFilter::none)
        store.listScope().setFilter(ListFilter::none);
    store.setSelection(selection);
}

void setOutputForTesting(std::function<void(const QString &)> output)
{
    testOutput = std::move(output);
}

} // namespace ConsoleChecks
