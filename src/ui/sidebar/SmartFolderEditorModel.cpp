/*
 * Holds an editable copy of one smart folder for the QML sheet. Setters change only the copy and
 * emit the single changed signal that every notifying property shares, and rule edits find their
 * rule by id. save copies the store's folder list, puts the copy in it, writes the list back,
 * selects the folder and schedules a save.
 */
#include "SmartFolderEditorModel.h"

#include "MailStore.h"
#include "SidebarText.h"

#include <QVariantMap>

#include <algorithm>

SmartFolderEditorModel::SmartFolderEditorModel(MailStore &store, SmartFolder folder, QObject *parent)
    : QObject(parent), m_store(store), m_folder(std::move(folder))
{
    const QList<SmartFolder> &stored = m_store.smartFolders();
    // The title is fixed here once, and the title property is constant, so it still reads "New
    // Smart Folder" after a save appends the folder.
    const bool known = std::any_of(stored.cbegin(), stored.cend(), [&](const SmartFolder &f) { return f.id == m_folder.id; });
    m_title = known ? u"Edit Smart Folder"_qs : u"New Smart Folder"_qs;
}

SmartFolder SmartFolderEditorModel::fresh()
{
    SmartFolder folder;
    folder.matchAll = true;
    folder.rules = {SmartRule{}};
    return folder;
}

void SmartFolderEditorModel::setName(const QString &name)
{
    // Equal values return early, so the views are not told of a change that did not happen.
    if (m_folder.name == name)
        return;
    m_folder.name = name;
    emit changed();
}

void SmartFolderEditorModel::setMatchAll(bool matchAll)
{
    if (m_folder.matchAll == matchAll)
        return;
    m_folder.matchAll = matchAll;
    emit changed();
}

QVariantList SmartFolderEditorModel::rules() const
{
    QVariantList list;
    // A new list of maps is built on every read, and the category field gets a placeholder listing
    // its values.
    for (const SmartRule &rule : m_folder.rules) {
        list.append(QVariantMap{
            {u"id"_qs, rule.id},
            {u"field"_qs, rawValue(rule.field)},
            {u"op"_qs, rawValue(rule.op)},
            {u"value"_qs, rule.value},
            {u"takesValue"_qs, takesValue(rule.field)},
            {u"placeholder"_qs, rule.field == SmartRule::Field::category ? u"primary, updates, promotions, social"_qs : u"Value"_qs},
        });
    }
    return list;
}

bool SmartFolderEditorModel::canSave() const
{
    // A name of "\n" passes because trimBlanks keeps line breaks, while " \t " fails.
    return !SidebarText::trimBlanks(m_folder.name).isEmpty();
}

QStringList SmartFolderEditorModel::fields()
{
    QStringList names;
    for (SmartRule::Field field : allCases<SmartRule::Field>())
        names.append(rawValue(field));
    return names;
}

QStringList SmartFolderEditorModel::ops()
{
    QStringList names;
    for (SmartRule::Op op : allCases<SmartRule::Op>())
        names.append(rawValue(op));
    return names;
}

QString SmartFolderEditorModel::fieldTitle(const QString &field)
{
    const auto value = enumFromRawValue<SmartRule::Field>(field);
    // An unknown raw string gives an empty title, as in opTitle.
    return value ? ::title(*value) : QString();
}

QString SmartFolderEditorModel::opTitle(const QString &op)
{
    const auto value = enumFromRawValue<SmartRule::Op>(op);
    if (!value)
        return {};
    switch (*value) {
    case SmartRule::Op::contains: return u"contains"_qs;
    case SmartRule::Op::notContains: return u"does not contain"_qs;
    case SmartRule::Op::equals: return u"is"_qs;
    }
    // Reached only for a value outside the three cases.
    return {};
}

SmartRule *SmartFolderEditorModel::rule(const QString &id)
{
    // The returned pointer points into m_folder.rules, and each setter uses it at once, before any
    // append or removal can move the list's elements.
    for (SmartRule &each : m_folder.rules) {
        if (each.id == id)
            return &each;
    }
    return nullptr;
}

void SmartFolderEditorModel::addRule()
{
    SmartRule added;
    added.field = SmartRule::Field::subject;
    m_folder.rules.append(added);
    emit changed();
}

void SmartFolderEditorModel::removeRule(const QString &id)
{
    if (!canRemoveRule())
        return;
    // Every rule with this id is removed, and changed is emitted even when none matched.
    m_folder.rules.removeIf([&](const SmartRule &each) { return each.id == id; });
    emit changed();
}

void SmartFolderEditorModel::setRuleField(const QString &id, const QString &field)
{
    SmartRule *found = rule(id);
    const auto value = enumFromRawValue<SmartRule::Field>(field);
    // An unknown id, or a raw string that names no field, is ignored without a signal.
    if (!found || !value || found->field == *value)
        return;
    // The operator and value stay in the record for a field that takes none.
    found->field = *value;
    emit changed();
}

void SmartFolderEditorModel::setRuleOp(const QString &id, const QString &op)
{
    SmartRule *found = rule(id);
    const auto value = enumFromRawValue<SmartRule::Op>(op);
    if (!found || !value || found->op == *value)
        return;
    found->op = *value;
    emit changed();
}

void SmartFolderEditorModel::setRuleValue(const QString &id, const QString &value)
{
    SmartRule *found = rule(id);
    if (!found || found->value == value)
        return;
    found->value = value;
    emit changed();
}

bool SmartFolderEditorModel::save()
{
    // A blank name writes nothing to the store.
    if (!canSave())
        return false;
    QList<SmartFolder> folders = m_store.smartFolders();
    const auto found = std::find_if(folders.begin(), folders.end(), [&](const SmartFolder &f) { return f.id == m_folder.id; });
    if (found != folders.end())
        *found = m_folder;
    else
        folders.append(m_folder);
    // The list is written before the selection is set, so the selection names a folder already in
    // the collections.
    m_store.userCollections().setSmartFolders(std::move(folders));
    m_store.setSelection(MailboxSelection::smart(m_folder.id));
    m_store.scheduleSave();
    return true;
}
