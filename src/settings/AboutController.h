#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The About pane's one changing text: the version the application was built as.
class AboutController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;

    // "Version " and the application's version, "1.0" when it has none.
    static QString version();
};
