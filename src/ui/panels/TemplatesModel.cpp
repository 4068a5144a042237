/*
 * Keeps the templates panel's rows and its selection in step with the store's templates. Each edit
 * copies the store's list, changes the copy, writes it back through userCollections().setTemplates
 * and schedules a save. The store's templates change then reaches refresh, which resets the rows
 * and works out editorID again. Fields and menus look templates up by id on each call instead of
 * holding rows.
 */
#include "TemplatesModel.h"

#include "MailStore.h"
#include "PanelMenu.h"

#include <algorithm>

namespace {

// Maps a Field value to the Template string it edits; NameField and any value outside the enum
// fall back to the name.
QString Template::*member(int field)
{
    switch (TemplatesModel::Field(field)) {
    case TemplatesModel::ToField:
        return &Template::to;
    case TemplatesModel::SubjectField:
        return &Template::subject;
    case TemplatesModel::BodyField:
        return &Template::body;
    case TemplatesModel::NameField:
        break;
    }
    return &Template::name;
}

} // namespace

TemplatesModel::TemplatesModel(MailStore &store, QObject *parent) : KeyedListModel(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::templates)
            refresh();
    });
    refresh();
}

void TemplatesModel::refresh()
{
    setRows(m_store.templates());
    const QList<Template> &templates = m_store.templates();
    // A selection whose template is gone, whether deleted here or elsewhere, gives an empty
    // editorID. m_selected is left as it was, so if a template with that id comes back, the editor
    // reopens.
    const bool shown = m_selected && std::any_of(templates.cbegin(), templates.cend(), [&](const Template &each) {
        return each.id == *m_selected;
    });
    const QString editorID = shown ? *m_selected : QString();
    // editorChanged is emitted only on a real change, so store refreshes that keep the same
    // template open leave the editor alone.
    if (editorID != m_editorID) {
        m_editorID = editorID;
        emit editorChanged();
    }
}

void TemplatesModel::setSelected(const std::optional<QString> &templateID)
{
    if (templateID == m_selected)
        return;
    m_selected = templateID;
    refreshAll({SelectedRole});
    refresh();
}

void TemplatesModel::create()
{
    Template made;
    made.id = Uuid::make();
    made.name = u"New Template"_qs;
    QList<Template> templates = m_store.templates();
    templates.append(made);
    // The store is written before the selection is set, so setSelected's refresh finds the new id
    // stored and opens it in the editor at once.
    m_store.userCollections().setTemplates(std::move(templates));
    setSelected(made.id);
    m_store.scheduleSave();
}

void TemplatesModel::select(const QString &templateID)
{
    setSelected(templateID);
}

void TemplatesModel::startMessage(const QString &templateID)
{
    // The composer fills the message from the template and treats it as one: an untouched template
    // is nothing to keep, and the assistant leaves its subject. An id no longer stored opens an empty one.
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::template_;
    request.templateID = templateID;
    m_store.compose(std::move(request));
}

void TemplatesModel::remove(const QString &templateID)
{
    // Deselecting first closes the editor before the template leaves the store.
    if (m_selected == templateID)
        setSelected(std::nullopt);
    QList<Template> templates = m_store.templates();
    // Removes every template with this id; an unknown id rewrites the list unchanged and still
    // schedules a save.
    templates.removeIf([&](const Template &each) { return each.id == templateID; });
    m_store.userCollections().setTemplates(std::move(templates));
    m_store.scheduleSave();
}

void TemplatesModel::removeOpen()
{
    if (m_selected)
        remove(*m_selected);
}

QString TemplatesModel::field(const QString &templateID, int field) const
{
    for (const Template &each : m_store.templates()) {
        if (each.id == templateID)
            return each.*member(field);
    }
    return {};
}

void TemplatesModel::setField(const QString &templateID, int field, const QString &text)
{
    QList<Template> templates = m_store.templates();
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&](const Template &each) { return each.id == templateID; });
    // An unknown id returns before writing, so no save is scheduled for it.
    if (found == templates.end())
        return;
    (*found).*member(field) = text;
    m_store.userCollections().setTemplates(std::move(templates));
    m_store.scheduleSave();
}

QList<DropItem> TemplatesModel::menuItems(const QString &templateID)
{
    DropItem start{DropItem::Kind::action, u"New Message from Template"_qs};
    start.action = [this, templateID] { startMessage(templateID); };
    DropItem remove{DropItem::Kind::action, u"Delete"_qs};
    remove.destructive = true;
    remove.action = [this, templateID] { this->remove(templateID); };
    return {start, remove};
}

bool TemplatesModel::openMenu(const QString &templateID, QQuickItem *over, double x, double y)
{
    return PanelMenu::open(menuItems(templateID), over, x, y);
}

QVariant TemplatesModel::data(const QModelIndex &index, int role) const
{
    const Template *row = at(index);
    if (!row)
        return {};
    switch (Role(role)) {
    case TemplateIDRole:
        return row->id;
    case NameRole:
        return row->name;
    case BodyRole:
        // An empty body shows "Empty" in the list, while field() still returns the stored empty
        // text.
        return row->body.isEmpty() ? u"Empty"_qs : row->body;
    case SelectedRole:
        return m_selected == row->id;
    }
    return {};
}

QHash<int, QByteArray> TemplatesModel::roleNames() const
{
    return {{TemplateIDRole, "templateID"}, {NameRole, "name"}, {BodyRole, "body"}, {SelectedRole, "selected"}};
}
