/*
 * Offers the four window layouts to the settings window as a list of maps built from one fixed
 * table. The table's order is both the list's order and the index choose takes. The store's
 * settings change drives choicesChanged, because each entry's selected flag reads the current
 * layout from the settings.
 */
#include "LayoutPicker.h"

#include "MailStore.h"

namespace {

struct Choice {
    MailLayout layout;
    const char16_t *name;
    const char16_t *title;
    const char16_t *caption;
};

// A position in this array is what choose() receives from QML, so reordering it changes which
// layout an index applies.
constexpr std::array<Choice, 4> layoutChoices{{
    {MailLayout::columns, u"columns", u"Columns", u"Mailboxes, list and message side by side"},
    {MailLayout::wide, u"wide", u"Wide List", u"A line a message across the window; open one to read it"},
    {MailLayout::compact, u"compact", u"Compact", u"Side by side, with more mail on screen"},
    {MailLayout::focus, u"focus", u"Focus", u"Icons only, so the message has the room"},
}};

} // namespace

LayoutPicker::LayoutPicker(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    // Only a settings change can move the selected layout, so other store changes leave the list
    // alone.
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings)
            emit choicesChanged();
    });
}

QVariantList LayoutPicker::choices() const
{
    QVariantList list;
    for (const Choice &choice : layoutChoices) {
        // The title is kept once, because the accessible name is built from it as well.
        const QString title = QString::fromUtf16(choice.title);
        list.append(QVariantMap{{u"layout"_qs, QString::fromUtf16(choice.name)},
                                {u"title"_qs, title},
                                {u"caption"_qs, QString::fromUtf16(choice.caption)},
                                {u"accessibleName"_qs, title + u" layout"_qs},
                                {u"selected"_qs, m_store.settings().layout == choice.layout}});
    }
    return list;
}

void LayoutPicker::choose(int layout)
{
    // Indices outside 0–3 are ignored.
    if (layout >= 0 && layout < int(layoutChoices.size()))
        m_store.windowColumns().applyLayout(layoutChoices[layout].layout);
}
