#pragma once

#include "CardMenuRows.h"
#include "DropItem.h"
#include "LabelPrompt.h"
#include "SnoozePicker.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;
class Reminder;
struct MessageSummary;

// The row of controls across the top of the reading card. It keeps no state: every look is read
// from the store when asked, every button calls one store operation, and the menus are built when
// they open. Buttons without message ids act on the store's action targets (the selection, else
// the focused message), although some of their looks follow the focused message alone.
class DetailToolbarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the reading card")
    Q_PROPERTY(bool focused READ focused NOTIFY changed)
    // A message is focused, or rows are selected.
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY changed)
    // The wide layout with the mail section: a back button instead of the hide-reader button.
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool draft READ draft NOTIFY changed)
    Q_PROPERTY(bool summaryOpen READ summaryOpen NOTIFY changed)
    Q_PROPERTY(QString spamHelp READ spamHelp NOTIFY changed)
    Q_PROPERTY(QString readIcon READ readIcon NOTIFY changed)
    Q_PROPERTY(QString readHelp READ readHelp NOTIFY changed)
    // The alerts behind the label menu's "New Label…" and the snooze menu's "Choose a Time…".
    Q_PROPERTY(LabelPrompt *labelPrompt READ labelPrompt CONSTANT)
    Q_PROPERTY(SnoozePicker *snoozePicker READ snoozePicker CONSTANT)

public:
    DetailToolbarModel(MailStore &store, Reminder &reminder, QObject *parent = nullptr);

    bool focused() const;
    bool hasTarget() const;
    bool wide() const;
    bool draft() const;
    bool summaryOpen() const;
    QString spamHelp() const;
    QString readIcon() const;
    QString readHelp() const;
    LabelPrompt *labelPrompt() { return &m_labelPrompt; }
    SnoozePicker *snoozePicker() { return &m_snoozePicker; }

    Q_INVOKABLE void archive();
    Q_INVOKABLE void toggleSpam();
    Q_INVOKABLE void trash();
    // All targets read when one of them is unread, else all unread.
    Q_INVOKABLE void toggleRead();
    // Closes a summary open for any message, else opens one for the focused message.
    Q_INVOKABLE void toggleSummary();
    Q_INVOKABLE void editDraft();
    Q_INVOKABLE void back();
    Q_INVOKABLE void hideReader();

    // The rows of "move", "label", "snooze", "remind" or "more" at this moment, as the kit's menus read them.
    Q_INVOKABLE QVariantList rows(const QString &menu);
    // Runs the row at `path` of the rows last given for `menu`.
    Q_INVOKABLE bool choose(const QString &menu, const QList<int> &path);

    QList<DropItem> moveItems() const;
    QList<DropItem> labelItems();
    QList<DropItem> snoozeItems();
    QList<DropItem> remindItems() const;
    QList<DropItem> moreItems();

signals:
    void changed();

private:
    const MessageSummary *focus() const;
    bool inSpam() const;
    bool unread() const;

    MailStore &m_store;
    Reminder &m_reminder;
    LabelPrompt m_labelPrompt;
    SnoozePicker m_snoozePicker;
    QHash<QString, CardMenuRows> m_menus;
};
