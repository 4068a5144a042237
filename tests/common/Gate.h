#pragma once

#include <QObject>

// Lets a test's stand-in service wait until the test opens it: the service awaits `opened`.
class Gate : public QObject {
    Q_OBJECT
public:
    void open();
signals:
    void opened();
};
