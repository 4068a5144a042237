/*
 * Holds one panel model for the rail's present section and the list width and sidebar state,
 * refreshed from the store's change signal. The constructor follows and measures once so both
 * start set.
 */
#include "RailPanels.h"

#include "MailStore.h"

RailPanels::RailPanels(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        if (property == P::rail)
            follow();
        // What the list width and the sidebar mode are made of.
        static const QList<P> layout{P::settings, P::liveListWidth, P::liveSidebarWidth, P::windowWidth,
                                     P::sidebarFloating};
        if (layout.contains(property))
            measure();
    });
    follow();
    measure();
}

void RailPanels::follow()
{
    // The view lets go of the old panel before it goes.
    const QList<QObject *> old{m_contacts, m_notes, m_templates};
    m_contacts = nullptr;
    m_notes = nullptr;
    m_templates = nullptr;
    // At most one of the three is set, and the mail section leaves all of them null. Each call
    // makes a fresh model, even for the same section.
    switch (m_store.rail()) {
    case RailSection::contacts:
        m_contacts = new ContactsModel(m_store, this);
        break;
    case RailSection::notes:
        m_notes = new NotesModel(m_store, this);
        break;
    case RailSection::templates:
        m_templates = new TemplatesModel(m_store, this);
        break;
    case RailSection::mail:
        break;
    }
    emit sectionChanged();
    // deleteLater defers the deletion until control returns to the event loop, after the view has
    // handled sectionChanged.
    for (QObject *panel : old) {
        if (panel)
            panel->deleteLater();
    }
}

void RailPanels::measure()
{
    const double width = m_store.listWidth();
    const bool hidden = m_store.sidebarMode() == MailStore::SidebarMode::hidden;
    // The width is compared exactly, so layoutChanged is emitted only for a real change of either
    // value.
    if (width == m_listWidth && hidden == m_sidebarHidden)
        return;
    m_listWidth = width;
    m_sidebarHidden = hidden;
    emit layoutChanged();
}

void RailPanels::showSidebar()
{
    m_store.windowColumns().showSidebar();
}
