/*
 * Holds the user's own collections. Each setter stores through assignAndTell, which reports the
 * field through changed. The setters of what the mail lists read then call dataMoved whether or
 * not the value changed. The workspaces setter calls lookupsMoved before dataMoved.
 */
#include "UserCollections.h"

#include "Assigned.h"

UserCollections::UserCollections(Outlet outlet) : m_outlet(std::move(outlet)) {}

void UserCollections::setLabels(QList<MailLabel> value)
{
    assignAndTell(m_outlet.changed, Field::labels, m_labels, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setSmartFolders(QList<SmartFolder> value)
{
    assignAndTell(m_outlet.changed, Field::smartFolders, m_smartFolders, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setWorkspaces(QList<Workspace> value)
{
    assignAndTell(m_outlet.changed, Field::workspaces, m_workspaces, std::move(value));
    m_outlet.lookupsMoved();
    m_outlet.dataMoved();
}

void UserCollections::setVips(QList<QString> value)
{
    assignAndTell(m_outlet.changed, Field::vips, m_vips, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setTemplates(QList<Template> value)
{
    // Templates, signatures and notes reach no list cache, so their setters move nothing.
    assignAndTell(m_outlet.changed, Field::templates, m_templates, std::move(value));
}

void UserCollections::setSignatures(QList<Signature> value)
{
    assignAndTell(m_outlet.changed, Field::signatures, m_signatures, std::move(value));
}

void UserCollections::setNotes(QList<Note> value)
{
    assignAndTell(m_outlet.changed, Field::notes, m_notes, std::move(value));
}

void UserCollections::setKnownSenders(QSet<QString> value)
{
    assignAndTell(m_outlet.changed, Field::knownSenders, m_knownSenders, std::move(value));
}

void UserCollections::addKnownSender(const QString &address)
{
    // An address already in the set still reports knownSenders.
    m_knownSenders.insert(address);
    m_outlet.changed(Field::knownSenders);
}
