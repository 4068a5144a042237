#pragma once

#include <QObject>

// Lets a test's stand-in service wait until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    void opened();
};
