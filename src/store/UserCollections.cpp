#include "UserCollections.h"

#include "Assigned.h"

UserCollections::UserCollections(Outlet outlet) : m_outlet(std::move(outlet)) {}

template <typename T>
void UserCollections::assign(Field field, T &member, T value)
{
    if (assigned(member, std::move(value)))
        m_outlet.changed(field);
}

void UserCollections::setLabels(QList<MailLabel> value)
{
    assign(Field::labels, m_labels, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setSmartFolders(QList<SmartFolder> value)
{
    assign(Field::smartFolders, m_smartFolders, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setWorkspaces(QList<Workspace> value)
{
    assign(Field::workspaces, m_workspaces, std::move(value));
    m_outlet.lookupsMoved();
    m_outlet.dataMoved();
}

void UserCollections::setVips(QList<QString> value)
{
    assign(Field::vips, m_vips, std::move(value));
    m_outlet.dataMoved();
}

void UserCollections::setTemplates(QList<Template> value)
{
    assign(Field::templates, m_templates, std::move(value));
}

void UserCollections::setSignatures(QList<Signature> value)
{
    assign(Field::signatures, m_signatures, std::move(value));
}

void UserCollections::setNotes(QList<Note> value)
{
    assign(Field::notes, m_notes, std::move(value));
}

void UserCollections::setKnownSenders(QSet<QString> value)
{
    assign(Field::knownSenders, m_knownSenders, std::move(value));
}

void UserCollections::addKnownSender(const QString &address)
{
    m_knownSenders.insert(address);
    m_outlet.changed(Field::knownSenders);
}
