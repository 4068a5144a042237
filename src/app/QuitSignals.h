#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

// SIGTERM and SIGINT end the application through its event loop, so the store is saved and the
// write queue drained as on any quit. The handler only writes a byte to a socket pair; the event
// loop reads it and calls `quit`.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> quit, QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_quit;
    QSocketNotifier *m_notifier = nullptr;
};
