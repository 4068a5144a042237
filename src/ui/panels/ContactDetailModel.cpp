/*
 * Shows one contact: a summary of their count and last date, their VIP state, and up to
 * messageLimit messages that name their address, newest first, together with the actions on them.
 * setContact reloads the rows on every call and refreshes the icon role, because a message's
 * folder can change. contactChanged is emitted only when the contact or its VIP state differs from
 * before.
 */
#include "ContactDetailModel.h"

#include "ListDate.h"
#include "PaletteModel.h"

#include <algorithm>

ContactDetailModel::ContactDetailModel(MailStore &store, QObject *parent)
    : KeyedListModel(parent), m_store(store)
{
}

void ContactDetailModel::setContact(const MailStore::Contact &contact)
{
    const bool vip = m_store.vips().contains(contact.id());
    // The VIP state is read from the store on each call, so a toggle made elsewhere shows at the
    // next setContact.
    const bool changed = !(contact == m_contact) || vip != m_vip;
    m_contact = contact;
    m_vip = vip;
    setRows(messagesOf(m_store, contact.address.email));
    // A row's icon follows the folder its message lies in, which moves without the message changing.
    refreshAll({IconRole});
    if (changed)
        emit contactChanged();
}

QList<MessageSummary> ContactDetailModel::messagesOf(const MailStore &store, const QString &email)
{
    const QString key = email.toLower();
    QList<MessageSummary> found;
    for (const MessageSummary &message : store.messages()) {
        const bool names = message.from.email.toLower() == key
            || std::any_of(message.to.cbegin(), message.to.cend(),
                           [&](const MailAddress &to) { return to.email.toLower() == key; });
        if (names)
            found.append(message);
    }
    // Messages with the same date are ordered by ascending id, so the list order is stable between
    // reloads.
    std::sort(found.begin(), found.end(), [](const MessageSummary &a, const MessageSummary &b) {
        return a.date != b.date ? a.date > b.date : a.id < b.id;
    });
    found.resize(std::min(found.size(), messageLimit));
    return found;
}

QString ContactDetailModel::summary() const
{
    const QString noun = m_contact.count == 1 ? u"message"_qs : u"messages"_qs;
    // A count of 1 gives "1 message · last" followed by the list-style date; any other count uses
    // "messages".
    return u"%1 %2 \u00b7 last %3"_qs.arg(m_contact.count).arg(noun, ListDate::list(m_contact.last));
}

QString ContactDetailModel::vipTitle() const
{
    return m_vip ? u"Remove from VIPs"_qs : u"Add to VIPs"_qs;
}

QVariant ContactDetailModel::data(const QModelIndex &index, int role) const
{
    const MessageSummary *row = at(index);
    if (!row)
        return {};
    switch (Role(role)) {
    case MessageIDRole:
        return row->id;
    case IconRole:
        return m_store.role(*row) == FolderRole::sent ? u"sent"_qs : u"mail-01"_qs;
    case SubjectRole:
        return row->subject;
    case DateRole:
        return ListDate::list(row->date);
    }
    return {};
}

QHash<int, QByteArray> ContactDetailModel::roleNames() const
{
    return {{MessageIDRole, "messageID"}, {IconRole, "icon"}, {SubjectRole, "subject"}, {DateRole, "date"}};
}

void ContactDetailModel::newMessage()
{
    m_store.compose(ComposeRequest::Kind::new_, std::nullopt, PaletteModel::recipient(m_contact.address));
}

void ContactDetailModel::toggleVIP()
{
    m_store.organiser().toggleVIP(m_contact.address.email);
}

void ContactDetailModel::searchTheirMail()
{
    // Switches to the mail section first, but only when another section is showing.
    if (m_store.rail() != RailSection::mail)
        m_store.setRail(RailSection::mail);
    m_store.setSearchText(u"from:"_qs + m_contact.address.email);
}

void ContactDetailModel::open(const QString &messageID)
{
    m_store.navigation().reveal(messageID);
}
