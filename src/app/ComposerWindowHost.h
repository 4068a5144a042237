#pragma once

#include "Palette.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class ComposerRegistry;
class ComposerSession;
class QQmlEngine;

// A window for every composer the registry opens, gone when the registry lets the composer go. Each
// opens over the main window (or centred without one), raised and active, in the colours of the
// moment, and puts its keep-as-draft question to a quit through `quitQuestion`. Main thread only.
class ComposerWindowHost : public QObject {
    Q_OBJECT

public:
    // Where the windows are made (the engine must import Wren.Compose), their colours at opening, and
    // the main window of the moment (null without one).
    ComposerWindowHost(ComposerRegistry &registry, QQmlEngine &engine, std::function<Palette()> palette,
                       std::function<QQuickWindow *()> mainWindow, QObject *parent = nullptr);
    ~ComposerWindowHost() override;

    // The window of a registered composer; null for any other id.
    QQuickWindow *window(const QString &id) const { return m_windows.value(id); }
    qsizetype count() const { return m_windows.size(); }

    // Called with each new window's session, so the application can ask it before quitting.
    void setOnOpened(std::function<void(ComposerSession &)> onOpened) { m_onOpened = std::move(onOpened); }

    static QUrl windowUrl();

private:
    void open(const QString &id);
    void close(const QString &id);

    ComposerRegistry &m_registry;
    QQmlEngine &m_engine;
    std::function<Palette()> m_palette;
    std::function<QQuickWindow *()> m_mainWindow;
    std::function<void(ComposerSession &)> m_onOpened;
    QHash<QString, QPointer<QQuickWindow>> m_windows;
};
