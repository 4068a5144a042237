#pragma once

#include "AIProvider.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Which command-line agents are installed, for the settings, the tour and the assistant's provider
// menu. Probed off the main thread along the agents' own search path, published on the main thread.
class AICLIStatus : public QObject {
    Q_OBJECT
    // Raw provider value -> the agent's executable.
    Q_PROPERTY(QVariantMap installedTools READ installedTools NOTIFY installedChanged)
    Q_PROPERTY(bool checked READ checked NOTIFY checkedChanged)

public:
    static AICLIStatus &shared();

    // Each agent found, with the path of its executable; an agent not found has no entry.
    const QMap<AIProvider, QString> &installed() const { return m_installed; }
    QVariantMap installedTools() const;
    // A probe has finished at least once.
    bool checked() const { return m_checked; }

    // Starts a probe unless one is under way or a test mode is on; returns at once.
    Q_INVOKABLE void refresh();

    // The agents found now, claudeCode, codex, opencode and antigravity in that order. Blocks on the
    // file system (and, once per process, the login shell): never on the main thread.
    static QMap<AIProvider, QString> probe();

signals:
    void installedChanged();
    void checkedChanged();
    // A probe started by `refresh` has been published.
    void refreshed();

private:
    QMap<AIProvider, QString> m_installed;
    bool m_checked = false;
    bool m_checking = false;
};
