#include "AICLIStatus.h"

#include "AICLI.h"
#include "AIProviders.h"
#include "EnumCases.h"
#include "TestModes.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

AICLIStatus &AICLIStatus::shared()
{
    static AICLIStatus *status = new AICLIStatus;
    return *status;
}

QVariantMap AICLIStatus::installedTools() const
{
    QVariantMap tools;
    for (auto it = m_installed.cbegin(); it != m_installed.cend(); ++it)
        tools.insert(rawValue(it.key()), it.value());
    return tools;
}

QMap<AIProvider, QString> AICLIStatus::probe()
{
    QMap<AIProvider, QString> found;
    for (const AIProvider agent : AIProviders::cliProviders()) {
        const QString path = AICLI::locate(AICLI::command(agent));
        if (!path.isEmpty())
            found.insert(agent, path);
    }
    return found;
}

void AICLIStatus::refresh()
{
    // A test mode never asks the login shell or the file system, so its runs are the same everywhere.
    if (m_checking || TestModes::any())
        return;
    m_checking = true;
    // A watcher, not QFuture::then with a context: Qt 6.4 can drop such a continuation when the probe
    // finishes before it is attached.
    auto *watcher = new QFutureWatcher<QMap<AIProvider, QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const QMap<AIProvider, QString> found = watcher->result();
        watcher->deleteLater();
        if (found != m_installed) {
            m_installed = found;
            emit installedChanged();
        }
        if (!m_checked) {
            m_checked = true;
            emit checkedChanged();
        }
        m_checking = false;
        emit refreshed();
    });
    watcher->setFuture(QtConcurrent::run(&AICLIStatus::probe));
}
