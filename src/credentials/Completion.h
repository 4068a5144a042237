#pragma once

#include <QObject>

// A one-shot notice that coroutines can await with `qCoro(completion, &Completion::done, timeout)`:
// the shared result sits beside it, and `done` tells the waiters to look.
class Completion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        emit done();
    }

signals:
    void done();

private:
    bool m_done = false;
};
