#pragma once

#include "AIProvider.h"
#include "AppSettings.h"
#include "Looks.h"
#include "MailStore.h"
#include "SettingsWindow.h"

#include <QColor>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

// The settings window on the sample mailbox, offscreen, for the view tests: the user's hands (clicks,
// keys) and eyes (the focused control, pixels of named fills).
class SettingsViewFixture {
public:
    SettingsViewFixture();
    ~SettingsViewFixture();

    // Opens the window, active, on that pane, light or dark; false when it did not come up.
    bool open(const QString &pane, bool dark = false);
    void close();

    MailStore &store() { return *m_store; }
    SettingsWindow &settings() { return *m_settings; }
    QQuickWindow &window() { return *m_settings->window(); }
    QQuickItem *item(QStringView name) const;
    bool click(QStringView name);
    void press(int key, Qt::KeyboardModifiers modifiers = {});
    void type(const QString &text);
    // The object name of the control that holds the keyboard focus (or of the nearest named item round it).
    QString focused() const;
    // Whether the focused control shows the kit's focus ring.
    bool ringShown() const;
    // Tabs forward until the control of that name has the focus; false after a whole round without it.
    bool tabTo(QStringView name);
    // A pixel of `name`'s own fill, `dx` in from its left edge, halfway down.
    QColor fillOf(const QImage &picture, QStringView name, int dx = 4) const;
    // Grabs the settled window and keeps it in the build folder as settings-<name>.<light|dark>.png.
    QImage picture(const QString &name, bool dark);

    // The stand-in desktop: the login item, each write asked of it, and whether writes fail.
    bool loginItem = false;
    QList<bool> loginWrites;
    bool loginFails = false;
    int mainWindowShown = 0;
    // The stand-in AI: keys in memory, one model list, a greeting for every test, Claude Code installed.
    QMap<AIProvider, QString> aiKeys;
    QStringList aiModels{u"gpt-5"_qs, u"gpt-5-mini"_qs, u"gpt-4o-mini"_qs};
    QList<QUrl> openedURLs;

private:
    QTemporaryDir m_root;
    QQmlEngine m_engine;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SettingsWindow> m_settings;
};

// `over` laid on `under` with that opacity, as the software renderer blends it.
QColor blended(QColor under, QColor over, double alpha);
