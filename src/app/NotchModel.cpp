#include "NotchModel.h"

#include "MailStore.h"
#include "ProviderKind.h"

#include <algorithm>

NotchModel::Outline NotchModel::measures(double notchWidth, double notchHeight, bool expanded)
{
    Outline o;
    const double open = std::max(notchWidth + 220, 450.0);
    o.bodyWidth = expanded ? open : std::max(notchWidth, 160.0);
    o.width = o.bodyWidth + 2 * ear;
    o.height = expanded ? notchHeight + 122 : notchHeight;
    o.bottomRadius = expanded ? 24 : 10;
    o.cardWidth = open - 28;
    return o;
}

QVariantMap NotchModel::outline(double notchWidth, double notchHeight, bool expanded) const
{
    const Outline o = measures(notchWidth, notchHeight, expanded);
    return {{u"bodyWidth"_qs, o.bodyWidth},
            {u"width"_qs, o.width},
            {u"height"_qs, o.height},
            {u"bottomRadius"_qs, o.bottomRadius},
            {u"cardWidth"_qs, o.cardWidth}};
}

void NotchModel::setAlert(std::optional<NotchAlert> alert, std::optional<QString> headline, MailStore *store)
{
    m_alert = std::move(alert);
    m_headline = std::move(headline);
    m_store = store;
    emit alertChanged();
}

QString NotchModel::senderName() const
{
    return m_alert ? m_alert->message.from.display() : QString();
}

QString NotchModel::senderEmail() const
{
    return m_alert ? m_alert->message.from.email : QString();
}

QString NotchModel::title() const
{
    return m_headline ? *m_headline : senderName();
}

QString NotchModel::subject() const
{
    return m_alert ? m_alert->message.subject : QString();
}

QString NotchModel::code() const
{
    return m_alert ? m_alert->code : QString();
}

const Account *NotchModel::badgeAccount() const
{
    if (!m_alert || !m_store || m_store->accounts().size() < 2)
        return nullptr;
    return m_store->account(m_alert->message.accountID);
}

QString NotchModel::badgeProvider() const
{
    const Account *account = badgeAccount();
    return account ? rawValue(account->provider) : QString();
}

qint64 NotchModel::badgeColorIndex() const
{
    const Account *account = badgeAccount();
    return account ? account->colorIndex : 0;
}

QString NotchModel::badgeAccountName() const
{
    const Account *account = badgeAccount();
    return account ? account->name : QString();
}

void NotchModel::setExpanded(bool value)
{
    if (value != m_expanded) {
        m_expanded = value;
        emit expandedChanged();
    }
}

void NotchModel::setHovering(bool value)
{
    if (value != m_hovering) {
        m_hovering = value;
        emit hoveringChanged();
    }
}

void NotchModel::setCopied(bool value)
{
    if (value != m_copied) {
        m_copied = value;
        emit copiedChanged();
    }
}

void NotchModel::setAutoCopied(bool value)
{
    if (value != m_autoCopied) {
        m_autoCopied = value;
        emit copiedChanged();
    }
}
