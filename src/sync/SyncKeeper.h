#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class MailStore;

// Replaces the engines after the machine wakes and after the network path changes, and checks for
// mail when the user comes back after a while. It never talks to a server itself: it asks the store
// to reconnect accounts or to check mail. The platform's signals (logind's PrepareForSleep, network
// reachability, application activation) are fed in through woke(), pathChanged() and activated(), so
// tests drive it with their own.
class SyncKeeper : public QObject {
    Q_OBJECT

public:
    struct Path {
        bool satisfied = false;
        // Names of the usable interfaces; order does not matter.
        QStringList interfaces;
    };

    // Delays that let a burst of events settle into one reconnection.
    struct Timing {
        double afterWake = 2;
        double afterPathChange = 1.5;
        // Coming back within this many seconds of the newest completed pass checks nothing.
        double staleAfter = 60;
    };

    static SyncKeeper &shared();
    explicit SyncKeeper(QObject *parent = nullptr);

    // Starts watching for the store; later calls, and any call on a sealed store, do nothing.
    void start(MailStore &store);
    bool started() const { return m_store != nullptr; }

    void woke();
    void pathChanged(Path path);
    void activated();

    // Whether a reconnection is scheduled.
    bool reconnectPending() const { return m_pending.isActive(); }

    Timing timing;

private:
    void reconnectSoon(double seconds);
    void reconnectAll();

    MailStore *m_store = nullptr;
    std::optional<Path> m_lastPath;
    QTimer m_pending;
};
