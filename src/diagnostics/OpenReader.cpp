/*
 * Helpers that let checks find reader views in the open Quick windows and wait on them or query
 * them. readers() walks each top-level Quick window's item tree to collect coordinators.
 * showsLoaded and until test that list repeatedly, and firstAnswer runs a script in each reader in
 * turn until one answer is accepted. evaluate turns the controller's callback into an awaitable
 * value that settles after at most answerTime.
 */
#include "OpenReader.h"

#include "ReaderViewCoordinator.h"
#include "SnapshotScenes.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPromise>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

// The longest wait for one script answer; after it, the answer is an empty QVariant.
constexpr std::chrono::seconds answerTime{2};

// Depth-first search over the item tree; a coordinator reached through more than one item is added
// only once.
void collect(QQuickItem *item, QList<ReaderViewCoordinator *> &found)
{
    // A reader view is the item that holds its coordinator.
    if (auto *reader = qobject_cast<ReaderViewCoordinator *>(item->property("coordinator").value<QObject *>());
        reader && !found.contains(reader))
        found.append(reader);
    for (QQuickItem *child : item->childItems())
        collect(child, found);
}

// Takes a QPointer, so a reader destroyed before this runs is seen as null and answers empty.
QCoro::Task<QVariant> evaluate(QPointer<ReaderViewCoordinator> reader, QString script)
{
    auto promise = std::make_shared<QPromise<QVariant>>();
    QFuture<QVariant> answer = promise->future();
    promise->start();
    // Both the controller's callback and the timer call finish; whichever comes second finds the
    // future finished and returns, so exactly one result is added.
    const auto finish = [promise](const QVariant &value) {
        if (promise->future().isFinished())
            return;
        promise->addResult(value);
        promise->finish();
    };
    QTimer::singleShot(answerTime, qApp, [finish] { finish(QVariant()); });
    if (reader)
        reader->controller().run(script, finish);
    else
        finish(QVariant());
    const QVariant value = co_await answer;
    co_return value;
}

} // namespace

namespace OpenReader {

// Shows and returns an existing main window if there is one; otherwise it builds a new one.
QQuickWindow *mainWindow(MailStore &store)
{
    if (QQuickWindow *window = SnapshotScenes::findMainWindow()) {
        window->show();
        return window;
    }
    return SnapshotScenes::forProcess(store).makeMainWindow();
}

QList<ReaderViewCoordinator *> readers()
{
    QList<ReaderViewCoordinator *> found;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            collect(quick->contentItem(), found);
    return found;
}

bool showsLoaded(const QString &id)
{
    const QList<ReaderViewCoordinator *> all = readers();
    return std::any_of(all.cbegin(), all.cend(), [&id](const ReaderViewCoordinator *reader) {
        const std::optional<MessageSummary> shown = reader->shown();
        return reader->pageReady() && shown && shown->id == id;
    });
}

QCoro::Task<bool> until(std::function<bool()> done, void (ReaderViewCoordinator::*signal)(),
                        std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // Each round waits for the given signal from any reader or for the remaining time, then tests
    // done again; a reader that appears during a round is connected in the next round.
    while (!done()) {
        if (deadline.hasExpired())
            co_return false;
        // round is the context for this round's connections and timer, so destroying it at the end
        // of the loop body drops them and no earlier wake reaches a later promise.
        QObject round;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        const auto wake = [promise] {
            if (!promise->future().isFinished())
                promise->finish();
        };
        for (ReaderViewCoordinator *reader : readers())
            QObject::connect(reader, signal, &round, wake);
        QTimer::singleShot(std::chrono::milliseconds(deadline.remainingTime()), &round, wake);
        co_await promise->future();
    }
    co_return true;
}

QCoro::Task<QVariant> firstAnswer(QString script, std::function<bool(const QVariant &)> accept)
{
    QList<QPointer<ReaderViewCoordinator>> all;
    // The list is copied into QPointers, because the event loop runs while each evaluation is
    // awaited and a reader may be destroyed in the meantime.
    for (ReaderViewCoordinator *reader : readers())
        all.append(reader);
    for (const QPointer<ReaderViewCoordinator> &reader : all) {
        const QVariant answer = co_await evaluate(reader, script);
        if (accept(answer))
            co_return answer;
    }
    // Empty when there are no readers or when no answer is accepted.
    co_return QVariant();
}

} // namespace OpenReader
