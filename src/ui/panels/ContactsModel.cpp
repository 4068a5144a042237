/*
 * Keeps the contacts list, its count line and the chosen person's card in step with the store.
 * Store changes, search edits and row clicks all end in refresh. It re-reads every contact,
 * applies the search by id so that surviving rows keep their delegates, and then updates the VIP
 * marks and the card. The card belongs to this model and receives a contact only while the
 * selected id still matches one.
 */
#include "ContactsModel.h"

ContactsModel::ContactsModel(MailStore &store, QObject *parent)
    : KeyedListModel(parent), m_store(store), m_detail(store)
{
    // Changes to any other store property are ignored, so unrelated edits never rebuild the list
    // or the card.
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        // What the people are made of: the mail, where it lies and which addresses are the user's.
        static const QList<P> inputs{P::accounts, P::folders, P::messages, P::vips, P::settings};
        if (inputs.contains(property))
            refresh();
    });
    refresh();
}

QList<MailStore::Contact> ContactsModel::filtered(const QList<MailStore::Contact> &contacts, const QString &query)
{
    if (query.isEmpty())
        return contacts;
    const QString needle = query.toLower();
    QList<MailStore::Contact> kept;
    for (const MailStore::Contact &contact : contacts) {
        if (contact.address.display().toLower().contains(needle) || contact.address.email.toLower().contains(needle))
            kept.append(contact);
    }
    return kept;
}

void ContactsModel::refresh()
{
    const QList<MailStore::Contact> all = m_store.contacts();
    // The count is taken from the unfiltered list, so typing in the search never changes the count
    // line.
    if (all.size() != m_total) {
        m_total = all.size();
        emit countLineChanged();
    }
    setRows(filtered(all, m_query));
    // VIP state is not part of a row's own data. A change in the store's VIP list therefore
    // re-announces only the vip role, on every row.
    if (m_store.vips() != m_vips) {
        m_vips = m_store.vips();
        refreshAll({VIPRole});
    }

    const MailStore::Contact *chosen = nullptr;
    for (const MailStore::Contact &contact : all) {
        // An address with different case still matches the id from the click. When no contact has
        // that address any more, the card is hidden but m_selected is kept. The card comes back if
        // the address appears again.
        if (m_selected && contact.address.email.toLower() == *m_selected) {
            chosen = &contact;
            break;
        }
    }
    if (chosen)
        m_detail.setContact(*chosen);
    // detailChanged fires only when the card's presence flips, not on every refresh that merely
    // updates it.
    if (bool(chosen) != m_detailShown) {
        m_detailShown = chosen;
        emit detailChanged();
    }
}

void ContactsModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // A new search shows another list: the view makes its rows afresh instead of following a run of
    // moves and removals, after which its first row could still be a contact the search dropped.
    resetRows(filtered(m_store.contacts(), m_query));
    // After the reset, setRows in refresh finds the same rows in place. It then only brings the
    // count, VIP marks and card up to date.
    refresh();
}

QString ContactsModel::countLine() const
{
    return u"%1 people you write with"_qs.arg(m_total);
}

void ContactsModel::select(const QString &contactID)
{
    if (m_selected == contactID)
        return;
    m_selected = contactID;
    // The selection is shown beside each row's data, so the selected role of every row is
    // announced again.
    refreshAll({SelectedRole});
    refresh();
}

QVariant ContactsModel::data(const QModelIndex &index, int role) const
{
    const MailStore::Contact *row = at(index);
    if (!row)
        return {};
    switch (Role(role)) {
    case ContactIDRole:
        return row->id();
    case NameRole:
        return row->address.display();
    case EmailRole:
        return row->address.email;
    case VIPRole:
        return m_vips.contains(row->id());
    case SelectedRole:
        return m_selected == row->id();
    }
    return {};
}

QHash<int, QByteArray> ContactsModel::roleNames() const
{
    return {{ContactIDRole, "contactID"},
            {NameRole, "name"},
            {EmailRole, "email"},
            {VIPRole, "vip"},
            {SelectedRole, "selected"}};
}
