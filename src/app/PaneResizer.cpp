#include "PaneResizer.h"

#include "MailStore.h"

double PaneResizer::widthInUse() const
{
    return m_panel == Panel::sidebar ? m_store.windowColumns().sidebarWidth() : m_store.listWidth();
}

void PaneResizer::setLive(std::optional<double> width)
{
    if (m_panel == Panel::sidebar)
        m_store.windowColumns().setLiveSidebarWidth(width);
    else
        m_store.windowColumns().setLiveListWidth(width);
}

void PaneResizer::dragChanged(double translation)
{
    if (!m_startWidth)
        m_startWidth = widthInUse();
    // Not clamped here: the store clamps on read, so the pane waits at its limit until the pointer
    // comes back to where the limit was reached.
    setLive(*m_startWidth + translation);
}

void PaneResizer::dragEnded()
{
    if (!m_startWidth)
        return;
    const double width = widthInUse();
    m_store.changeSettings([this, width](AppSettings &settings) {
        (m_panel == Panel::sidebar ? settings.sidebarWidth : settings.listWidth) = width;
    });
    setLive(std::nullopt);
    m_startWidth.reset();
}

void PaneResizer::doubleClicked()
{
    m_store.changeSettings([this](AppSettings &settings) {
        if (m_panel == Panel::sidebar)
            settings.sidebarWidth = usualSidebarWidth;
        else
            settings.listWidth = usualListWidth;
    });
}
