#pragma once

#include "KeyedListModel.h"
#include "MessageTable.h"
#include "PaletteModelRow.h"
#include "PaletteSearch.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LabelPrompt;
class MailStore;
class MessageExport;

// The command palette's state and rows: the typed query, the highlighted position and the account
// whose mail alone is searched. A query beginning with ">" lists the commands whose titles hold the
// rest; other text offers the list's search, then messages, people and commands that match; an empty
// query lists recent inbox mail and the first commands. The rows follow the store while the palette
// is open, and everything starts afresh each time it opens. Mail is found off the window's thread: until a
// key's answer lands the rows keep what was found before and still matches.
class PaletteModel : public KeyedListModel<PaletteModelRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(bool commandMode READ commandMode NOTIFY queryChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY queryChanged)
    Q_PROPERTY(QString runVerb READ runVerb NOTIFY queryChanged)
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY queryChanged)
    Q_PROPERTY(bool showsAccountMenu READ showsAccountMenu NOTIFY accountsChanged)
    Q_PROPERTY(QString accountTitle READ accountTitle NOTIFY accountsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RowIDRole = Qt::UserRole + 1, KindRole, IconRole, TitleRole, ShortcutRole, NameRole, EmailRole, DateRole,
                SubjectRole, UnreadRole };
    Q_ENUM(Role)

    using Row = PaletteModelRow;

    PaletteModel(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString &query() const { return m_query; }
    // A change of the text highlights the first row again.
    void setQuery(const QString &query);
    using QAbstractListModel::index;
    int index() const { return m_index; }
    bool commandMode() const;
    QString placeholder() const;
    // "to open" or "to do it", and "Search Everywhere" or "Commands", for the footer.
    QString runVerb() const;
    QString modeTitle() const;

    const std::optional<QString> &accountFilter() const { return m_accountFilter; }
    // An empty id searches every account.
    Q_INVOKABLE void setAccountFilter(const QString &accountID);
    bool showsAccountMenu() const;
    QString accountTitle() const;
    // [{id, title, checked}]: "All Accounts" (id ""), then each account in stored order.
    Q_INVOKABLE QVariantList accountMenu() const;

    // The keys the search field hands over: the highlight stops at both ends.
    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void moveUp();
    // The pointer over a row highlights it.
    Q_INVOKABLE void hover(int position);
    // Return: the highlighted row, else the typed text as the list's search (search mode only).
    Q_INVOKABLE void runHighlighted();
    // A click on a row.
    Q_INVOKABLE void runRow(int position);
    // Escape and the "esc" key cap.
    Q_INVOKABLE void close();

    // The recipient text of a person row: the composer's address parser reads back the same name and
    // address.
    static QString recipient(const MailAddress &address);

signals:
    void queryChanged();
    void indexChanged();
    void accountsChanged();
    void countChanged();
    // The mail found for the query is in the rows.
    void searched();

protected:
    QString rowID(const Row &row) const override { return row.id(); }

private:
    void storeChanged(int property);
    void start();
    void recompute();
    void found(const PaletteSearch::Answer &answer);
    // The trimmed query in search mode; empty otherwise.
    QString searchText() const;
    bool matches(const MessageSummary &message, const QString &text) const;
    bool touchesFound() const;
    QList<Row> computeRows() const;
    QList<Row> searchRows(const QString &text, const QList<PaletteCommand> &commands) const;
    QList<Row> recentRows(const QList<PaletteCommand> &commands) const;
    void applyRows(const QList<Row> &rows);
    void setIndex(int index);
    void run(const std::optional<Row> &row);

    MailStore &m_store;
    LabelPrompt &m_labelPrompt;
    MessageExport &m_export;
    QString m_query;
    int m_index = 0;
    std::optional<QString> m_accountFilter;
    PaletteSearch m_search;
    // What was found for the query, and the mail it was looked for in.
    PaletteSearch::Answer m_found;
    MessageTable m_searched;
};
