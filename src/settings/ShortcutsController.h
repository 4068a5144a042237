#pragma once

#include "SettingsPaneController.h"

#include <QVariantList>

#include <memory>

class LabelPrompt;
class MessageExport;

// The Shortcuts pane's rules: the lines of "All Shortcuts", one per command of the command table that
// has a shortcut, in the table's order, with the keys as this desktop names them. The table follows
// the store (the focused message, labels, states in titles), so the lines are read again on every
// change of it.
class ShortcutsController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // [{id, title, keys}].
    Q_PROPERTY(QVariantList shortcuts READ shortcuts NOTIFY changed)

public:
    explicit ShortcutsController(QObject *parent = nullptr);
    ~ShortcutsController() override;

    QVariantList shortcuts() const;
    // The title of a `ShortcutScheme` case, by number.
    Q_INVOKABLE static QString schemeTitle(int scheme);

protected:
    bool reads(MailStore::Property property) const override;
    void attached() override;

private:
    // The table's label and export commands need these; the pane never runs a command.
    std::unique_ptr<LabelPrompt> m_labelPrompt;
    std::unique_ptr<MessageExport> m_messageExport;
};
