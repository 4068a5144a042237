/*
 * Loads the reader view into a window of its own from inline QML, with the coordinator passed as a
 * context property. It then exposes the view's web item and a helper to click inside it.
 */
#include "ReaderWindow.h"

#include "ReaderViewCoordinator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

ReaderWindow::ReaderWindow(ReaderViewCoordinator &coordinator)
{
    engine.addImportPath(u"qrc:/"_qs);
    // Must be set before create, because the QML binds coordinator to readerCoordinator.
    engine.rootContext()->setContextProperty(u"readerCoordinator"_qs, &coordinator);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Wren.Reader\nWindow { width: 800; height: 900\n"
                      "ReaderView { anchors.fill: parent; coordinator: readerCoordinator } }",
                      QUrl());
    // qobject_cast gives null if the root is not a window, which the check below turns into a
    // fatal error with the component's messages.
    window.reset(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qFatal("the reader view did not load: %s", qPrintable(component.errorString()));
    window->show();
}

QQuickItem *ReaderWindow::web() const
{
    return window->findChild<QQuickItem *>(u"readerWeb"_qs);
}

void ReaderWindow::click(QPointF inPage)
{
    // Maps the point from the web item's coordinates to the window's scene before clicking.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, web()->mapToScene(inPage).toPoint());
}
