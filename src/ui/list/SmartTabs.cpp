/*
 * Builds the tab list QML reads: "All" first, then one map per category with its unread count,
 * badge, spoken label and whether it is chosen. The constructor re-announces the tabs whenever the
 * store reports a change to one of the properties they read. While the message table is still
 * warming up, message changes are skipped. `click` and `drop` turn a tab index into a store call:
 * 0 means all tabs, and 1 to 4 mean InboxCategory(index - 1).
 */
#include "SmartTabs.h"

#include "MailStore.h"

namespace {

struct Tab {
    const char16_t *title;
    const char16_t *shortTitle;
    const char16_t *icon;
};

constexpr Tab allTab{u"All", u"All", u"inbox"};
// Entry i is shown for InboxCategory(i), so this order must follow the enum's numbering.
constexpr std::array<Tab, 4> categoryTabs{{
    {u"Primary", u"Primary", u"user"},
    {u"Updates", u"Updates", u"notification-01"},
    {u"Promotions", u"Promos", u"tag-01"},
    {u"Social", u"Social", u"user-group"},
}};

} // namespace

SmartTabs::SmartTabs(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        // The tabs' counts would wait for a whole table the store still works out; its end is announced.
        if (property == P::messages && m_store.mailLists().warmingUp())
            return;
        if (property == P::category || property == P::allTabs || property == P::messages || property == P::settings
            || property == P::selection || property == P::localMetaStore || property == P::workspaceID
            || property == P::focusedAccountID || property == P::accounts || property == P::folders)
            emit tabsChanged();
    });
}

// Tab 1 is InboxCategory(0). Tab 0 ("All") and anything past the last category give nullopt, which
// is why "All" takes no drops.
std::optional<InboxCategory> SmartTabs::category(int tab)
{
    if (tab < 1 || tab > int(categoryTabs.size()))
        return std::nullopt;
    return InboxCategory(tab - 1);
}

QVariantList SmartTabs::tabs() const
{
    QVariantList list;
    auto add = [&](const Tab &tab, int count, bool on, bool drops) {
        const QString title = QString::fromUtf16(tab.title);
        list.append(QVariantMap{{u"title"_qs, title},
                                {u"shortTitle"_qs, QString::fromUtf16(tab.shortTitle)},
                                {u"icon"_qs, QString::fromUtf16(tab.icon)},
                                {u"count"_qs, count},
                                {u"badge"_qs, badge(count)},
                                {u"on"_qs, on},
                                {u"accessibleName"_qs, accessibleName(title, count)},
                                {u"drops"_qs, drops}});
    };
    // "All" is on exactly when the scope shows all tabs, and it never accepts drops.
    add(allTab, m_store.mailLists().allTabsUnread(), m_store.listScope().allTabs(), false);
    for (int i = 0; i < int(categoryTabs.size()); ++i) {
        const InboxCategory tab = InboxCategory(i);
        // A category tab is on only when "All" is off and the scope's category is this one, so
        // "All" and a category are never on together.
        add(categoryTabs[i], m_store.mailLists().categoryUnread(tab), !m_store.listScope().allTabs() && m_store.listScope().category() == tab,
            true);
    }
    return list;
}

void SmartTabs::click(int tab)
{
    if (tab == 0)
        m_store.setAllTabs(true);
    else if (const std::optional<InboxCategory> chosen = category(tab))
        m_store.setCategory(*chosen);
    else
        return;
    // Focus is cleared only after a valid tab; an out-of-range index returned early and leaves
    // focus as it was.
    m_store.setFocusedID(std::nullopt);
}

bool SmartTabs::drop(int tab, const QStringList &texts)
{
    const std::optional<InboxCategory> chosen = category(tab);
    if (!chosen)
        return false;
    // This returns true even when no id was parsed; the organiser then gets an empty list.
    m_store.organiser().setCategory(*chosen, droppedIDs(texts));
    return true;
}

QString SmartTabs::badge(int count)
{
    if (count < 1)
        return {};
    // For example, 999 gives "999", 1000 gives "999+", and 0 or a negative count gives an empty
    // badge.
    return count > badgeCap ? u"999+"_qs : QString::number(count);
}

QString SmartTabs::accessibleName(const QString &title, int count)
{
    // The spoken label uses the full count, uncapped: "Primary, 1500 unread". A count of 0 gives
    // the bare title.
    return count >= 1 ? title + u", "_qs + QString::number(count) + u" unread"_qs : title;
}

QList<QString> SmartTabs::droppedIDs(const QStringList &texts)
{
    QList<QString> ids;
    for (const QString &text : texts) {
        qsizetype start = 0;
        // The loop runs to i == size so the last piece is emitted even without a trailing line
        // feed.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            // A line feed right after a CR is passed over, so "a\r\nb" stays one id. "a\n\nb"
            // gives "a" and "b", because the empty piece between the feeds has i == start.
            if (!end && (text[i] != u'\n' || (i > 0 && text[i - 1] == u'\r')))
                continue;
            if (i > start)
                ids.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return ids;
}
