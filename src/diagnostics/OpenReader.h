#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class MailStore;
class QQuickWindow;
class ReaderViewCoordinator;

// The readers the running application shows, for the console runs that check what the user sees: the
// main window (the application's own, else one made offscreen as the snapshot mode makes it) and a
// page script evaluated in every reader of the application's windows. Main thread only.
namespace OpenReader {

// The application's main window, shown; made when the application has none. Null when it cannot load.
QQuickWindow *mainWindow(MailStore &store);

// The reader behind every reader view in the application's windows, in window and item order.
QList<ReaderViewCoordinator *> readers();

// Whether some reader has a loaded page for the message `id`.
bool showsLoaded(const QString &id);

// Waits until `done` holds, asking again each time a reader emits `signal`, for at most `limit`. Whether
// it holds.
QCoro::Task<bool> until(std::function<bool()> done, void (ReaderViewCoordinator::*signal)(),
                        std::chrono::milliseconds limit);

// Evaluates `script` in each reader's page in turn until `accept` takes an answer, and gives that answer;
// an invalid answer when none does. A reader without a page, a failing script and a page that does not
// answer within two seconds count as no answer.
QCoro::Task<QVariant> firstAnswer(QString script, std::function<bool(const QVariant &)> accept);

} // namespace OpenReader
