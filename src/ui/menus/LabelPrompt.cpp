/*
 * Keeps the target ids while the label alert is open. `ask` opens the alert or retargets it,
 * `cancel` closes it, and `add` closes it before changing the store, so QML sees `open` go false
 * even when the name is empty.
 */
#include "LabelPrompt.h"

#include "MailStore.h"
#include "UnicodeText.h"

LabelPrompt::LabelPrompt(MailStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void LabelPrompt::ask(const QList<QString> &ids)
{
    m_ids = ids;
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void LabelPrompt::add(const QString &name)
{
    if (!m_open)
        return;
    // The ids are copied because `close` clears them.
    const QList<QString> ids = m_ids;
    close();
    const QString trimmed = UnicodeText::trimmedSpaces(name);
    if (trimmed.isEmpty())
        return;
    const MailLabel label = m_store.organiser().createLabel(trimmed);
    m_store.organiser().setLabel(label.id, true, ids);
}

void LabelPrompt::cancel()
{
    if (m_open)
        close();
}

void LabelPrompt::close()
{
    m_ids.clear();
    m_open = false;
    // Both callers check `m_open` first, so this signal fires only on a real change.
    emit openChanged();
}
