#pragma once

#include "BodyImporter.h"
#include "ViewDriver.h"

#include <QClipboard>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtTest>

// Text brought into an edit that reads "One two", its caret at the start, in one of three ways:
// dropped just inside "two", pasted there from the X11 selection by a middle click, or pasted from the
// clipboard with Ctrl+V, which stays at the caret. The importer reads this fixture's clipboard and
// selection, so it must outlive the paste.
struct PointImport {
    QMimeData copied;
    QMimeData selected;

    // The columns "way" and "body" (what the edit reads afterwards), a row per way.
    static void rows()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("body");
        QTest::newRow("drop") << u"drop"_qs << u"One dropped two"_qs;
        QTest::newRow("middle click") << u"middle click"_qs << u"One selected two"_qs;
        QTest::newRow("Ctrl+V") << u"Ctrl+V"_qs << u"copied One two"_qs;
    }

    PointImport()
    {
        copied.setText(u"copied "_qs);
        selected.setText(u"selected "_qs);
    }

    void useFor(BodyImporter &importer)
    {
        importer.clipboard = [this](QClipboard::Mode mode) { return mode == QClipboard::Selection ? &selected : &copied; };
    }

    // Brings the text in `way` into `edit`, a TextEdit of `window`; false when the edit cannot say
    // where "two" starts.
    static bool bringIn(QQuickWindow &window, QQuickItem &edit, const QString &way)
    {
        // The point just inside "two".
        QRectF letter;
        if (!QMetaObject::invokeMethod(&edit, "positionToRectangle", Q_RETURN_ARG(QRectF, letter), Q_ARG(int, 4)))
            return false;
        const QPoint at = edit.mapToScene(QPointF(letter.left() + 1, letter.center().y())).toPoint();
        if (way == u"drop"_qs) {
            QMimeData dropped;
            dropped.setText(u"dropped "_qs);
            ViewDriver::drop(window, at, dropped, Qt::CopyAction);
        } else if (way == u"middle click"_qs) {
            QTest::mouseClick(&window, Qt::MiddleButton, Qt::NoModifier, at);
        } else {
            QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        }
        return true;
    }
};
