#pragma once

#include "Dropdown.h"
#include "KitFonts.h"
#include "LocalOnlyNetworkFactory.h"
#include "ViewDriver.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The engine the panels' view tests make their windows in: the kit's fonts and drop-downs, and no
// network beyond this machine, so a canary sees any request a view makes.
class PanelViews {
public:
    // Called from initTestCase, after the warning recorder.
    void start()
    {
        KitFonts::install();
        m_engine.addImportPath(u"qrc:/"_qs);
        Dropdown::shared().setEngine(&m_engine);
        m_engine.setNetworkAccessManagerFactory(&m_network);
    }

    // The window `qml` makes with `properties`, shown and active; null when it did not come up.
    std::unique_ptr<QQuickWindow> show(const QByteArray &qml, const QVariantMap &properties)
    {
        auto window = ViewDriver::show(m_engine, qml, properties);
        if (window) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window.get()))
                return nullptr;
        }
        return window;
    }

private:
    // Declared first: the engine goes before the factory it uses.
    LocalOnlyNetworkFactory m_network;
    QQmlEngine m_engine;
};
