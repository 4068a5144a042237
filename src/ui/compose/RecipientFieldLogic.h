#pragma once

#include "MailAddress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ComposerSession.h"

// The rules of one recipient row (To, Cc or Bcc): typed text turned into chips, chips removed and
// selected, the suggestion list from the addresses seen in mail, and what each key does in the
// field. Addresses compare by their lower-cased address; names never count. The row's addresses are
// the composer's own list, read and written through the session.
class RecipientFieldLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY addressesChanged)
    // "to", "cc" or "bcc".
    Q_PROPERTY(QString row READ row WRITE setRow NOTIFY addressesChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    Q_PROPERTY(int highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    // The lower-cased address of the selected chip; empty for none.
    Q_PROPERTY(QString selectedChip READ selectedChip NOTIFY selectedChipChanged)
    // One map per chip: key, display, email, valid.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    // One map per suggestion row: name (empty when it only repeats the address), email, display,
    // plain.
    Q_PROPERTY(QVariantList suggestions READ suggestionRows NOTIFY suggestionsChanged)
    Q_PROPERTY(bool listShowing READ listShowing NOTIFY listShowingChanged)

public:
    // How many suggestions the store is asked for.
    static constexpr int suggestionLimit = 6;

    explicit RecipientFieldLogic(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);
    const QString &row() const { return m_row; }
    void setRow(const QString &row);

    QList<MailAddress> addresses() const;
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    int highlighted() const { return m_highlighted; }
    void setHighlighted(int index);
    const QString &selectedChip() const { return m_selectedChip; }
    QVariantList chips() const;
    const QList<MailAddress> &suggestions() const { return m_suggestions; }
    QVariantList suggestionRows() const;
    static QVariantMap suggestionRow(const MailAddress &address);
    bool listShowing() const { return m_focused && !m_suggestions.isEmpty(); }

    // A key pressed in the field; true when the field used it, false to pass it on (a character is
    // then typed or the focus moves). `repeated` is a held key's repeat.
    Q_INVOKABLE bool key(int key, bool repeated = false);
    // Turns the suggestion at `index`, or else the typed text, into chips.
    Q_INVOKABLE void commit(int index = -1);
    // Removes every chip with that lower-cased address.
    Q_INVOKABLE void remove(const QString &key);
    Q_INVOKABLE void selectChip(const QString &key);
    // Puts the chip's address on the clipboard as plain text, with its name in front when asked and
    // it has one.
    Q_INVOKABLE void copy(const QString &key, bool withName);

signals:
    void addressesChanged();
    // Only when the row's addresses differ: a new list remakes every chip under the pointer.
    void chipsChanged();
    void textChanged();
    void focusedChanged();
    void highlightedChanged();
    void selectedChipChanged();
    void suggestionsChanged();
    void listShowingChanged();
    // The field should take the keyboard focus.
    void focusRequested();

private:
    void setAddresses(QList<MailAddress> addresses);
    void setSelectedChip(const QString &key);
    void refreshSuggestions();
    void reportList();
    void refreshChips();

    QPointer<ComposerSession> m_session;
    QString m_row;
    QString m_text;
    bool m_focused = false;
    int m_highlighted = 0;
    QString m_selectedChip;
    QList<MailAddress> m_suggestions;
    QList<MailAddress> m_shownAddresses;
    bool m_reportedList = false;
};
