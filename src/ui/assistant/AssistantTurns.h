#pragma once

#include "AssistantTurn.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The assistant conversation, oldest first, one row per turn keyed by its id: an answer replaces its
// own row in place, wherever the row now stands. Found rows follow the store's messages.
class AssistantTurns : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the assistant panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        turnIDRole = Qt::UserRole + 1,
        requestRole,
        workingRole,
        replyRole,
        errorRole,
        // [{ icon, text, detail, undo }]
        stepsRole,
        // The shown ids, at most six unless all are asked for: [{ id, present, name, email, subject, reason,
        // date }]; an id the store no longer holds keeps its place with `present` false.
        foundRole,
        // "Show all 7 results", "Show fewer results", or "" for six or fewer.
        moreTextRole,
        hasDraftRole,
        draftToRole,
        draftSubjectRole,
        draftBodyRole,
    };

    // How many found rows a turn shows until the user asks for all.
    static constexpr int foundLimit = 6;

    explicit AssistantTurns(const MailStore &store, QObject *parent = nullptr);

    int count() const { return int(m_turns.size()); }
    const QList<AssistantTurn> &turns() const { return m_turns; }
    const AssistantTurn *find(const QUuid &id) const;

    void append(AssistantTurn turn);
    // False when no turn has the copy's id any more (cleared meanwhile): the copy is dropped.
    bool replace(const AssistantTurn &turn);
    void clear();
    void toggleShowAll(const QUuid &id);

    static QVariantList foundRows(const AssistantTurn &turn, const MailStore &store);
    static QString moreText(const AssistantTurn &turn);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    qsizetype indexOf(const QUuid &id) const;

    const MailStore &m_store;
    QList<AssistantTurn> m_turns;
};
