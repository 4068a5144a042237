#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class LabelPrompt;
class MailStore;
class MessageExport;

// The application's commands: every menu item with its title, shortcut, enabled and checked state,
// and what it does to the store. Shortcuts in QML bind to this one table; nothing here keeps state of
// its own, so titles and states are read from the store whenever they are asked for.
class AppCommands {
public:
    enum class Kind { button, toggle, choice, divider, submenu };
    struct Item {
        QString id;
        QString title;
        // The shortcut in menu glyphs (⌘ ⇧ ⌥ ⌃); CommandKeys turns it into this desktop's keys.
        QString glyphs;
        Kind kind = Kind::button;
        bool enabled = true;
        bool checked = false;
    };

    // The label and export commands ask through these prompts, which the window shows.
    AppCommands(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport);
    ~AppCommands();
    AppCommands(const AppCommands &) = delete;
    AppCommands &operator=(const AppCommands &) = delete;

    // "File", "Edit", "View", "Mailbox", "Message", "Help", and the View menu's submenus "Layout"
    // and "Appearance" (their items' ids are the submenu's name).
    static const QStringList &menuNames();
    QList<Item> items(const QString &menu) const;
    // [{id, keys}] of every command with a shortcut, keys in this desktop's portable text.
    QVariantList shortcuts() const;

    // Runs the command; false when it is disabled, unknown, or belongs to the focused text (undo and
    // delete while a text field has the focus, the text-only commands always).
    bool trigger(const QString &id, bool textFocused = false);
    // Redo, the clipboard commands and Select All: the focused text's alone, nothing without one.
    static bool textOnly(const QString &id);

    // What "Quit" does: the application's own way out, which asks the open windows first. Without
    // it the item stays disabled.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    // What "Show Welcome Tour" does: the window shows the tour again. Without it the item stays
    // disabled.
    void setTourOpener(std::function<void()> open) { m_openTour = std::move(open); }

    // The smart-tab cycle: 0 is all tabs together, 1 to 4 the tabs in their order.
    static int cycledTab(int position, int step);

private:
    struct Entry;
    void build();
    const Entry *find(const QString &id) const;
    void goTo(int selectionCase);
    void cycleTab(int step);

    MailStore &m_store;
    LabelPrompt &m_labelPrompt;
    MessageExport &m_export;
    std::vector<Entry> m_entries;
    std::function<void()> m_quit;
    std::function<void()> m_openTour;
};
