#pragma once

#include <optional>

class MailStore;

// The drag and double-click rules of a pane's resize handle. While a drag runs the store holds a
// live width, which its own rule clamps on every read; the end of the drag saves the clamped width
// in the settings and drops the live one.
class PaneResizer {
public:
    enum class Panel { sidebar, list };

    PaneResizer(MailStore &store, Panel panel) : m_store(store), m_panel(panel) {}

    // The drag moved to `translation` points right of where it began (negative to the left).
    void dragChanged(double translation);
    void dragEnded();
    // Back to the usual width; no drag runs at that moment.
    void doubleClicked();

    bool dragging() const { return m_startWidth.has_value(); }

    // The usual widths: the settings' defaults.
    static constexpr double usualSidebarWidth = 236;
    static constexpr double usualListWidth = 310;

private:
    double widthInUse() const;
    void setLive(std::optional<double> width);

    MailStore &m_store;
    const Panel m_panel;
    std::optional<double> m_startWidth;
};
