/*
 * Turns the store's VIP list into chip maps for QML and sends clicks and removals back to the list
 * scope and the organiser. The constructor keeps the chips it last announced. After each relevant
 * store change it rebuilds them and emits `chipsChanged` only when they differ, so changes to the
 * mail that leave every chip unchanged do not redraw the strip.
 */
#include "VIPStrip.h"

// The chips are taken at construction so the first comparison has a baseline; `m_store` is
// declared first, so it is already set when `chips()` runs here.
VIPStrip::VIPStrip(MailStore &store, QObject *parent) : QObject(parent), m_store(store), m_announced(chips())
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        if (property != P::vips && property != P::vipFilter && property != P::messages && property != P::accounts
            && property != P::folders)
            return;
        QVariantList now = chips();
        if (now == m_announced)
            return;
        m_announced = std::move(now);
        emit chipsChanged();
    });
}

QVariantList VIPStrip::chips() const
{
    const QList<QString> &vips = m_store.vips();
    if (vips.isEmpty())
        return {};
    QVariantList list;
    for (const QString &vip : vips) {
        const MailAddress person = address(vip);
        list.append(QVariantMap{{u"vip"_qs, vip},
                                {u"name"_qs, person.display()},
                                {u"label"_qs, person.firstName()},
                                {u"chosen"_qs, m_store.listScope().vipFilter() == vip}});
    }
    return list;
}

void VIPStrip::click(const QString &vip)
{
    // Clicking the chosen VIP clears the filter; clicking any other VIP switches the filter to
    // that VIP.
    m_store.listScope().setVipFilter(m_store.listScope().vipFilter() == vip ? std::nullopt : std::optional<QString>(vip));
}

void VIPStrip::remove(const QString &vip)
{
    // The organiser call is a toggle, so it is made only for a VIP already in the list; an unknown
    // VIP is left alone rather than added.
    if (m_store.vips().contains(vip))
        m_store.organiser().toggleVIP(vip);
}

MailAddress VIPStrip::address(const QString &vip) const
{
    if (const std::optional<MailStore::Contact> contact = m_store.contact(vip))
        return contact->address;
    // Without a contact the chip has an empty name and the stored text as its address.
    return MailAddress{QString(), vip};
}
