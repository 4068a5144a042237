/*
 * Holds the assistant conversation as a flat list model of turns, finding each row by a linear
 * search on its QUuid id rather than by position, so replace and toggleShowAll reach the right
 * turn wherever it stands. The data method converts each turn role by role for QML, and it builds
 * the found list fresh on each read from the mail store given at construction. When the store's
 * messages change, every row's found role is marked dirty, since any listed message may have
 * appeared or gone. Appending and clearing also announce the count property.
 */
#include "AssistantTurns.h"

#include "ListDate.h"
#include "MailStore.h"

// m_store is held by reference, so the store must outlive this model.
AssistantTurns::AssistantTurns(const MailStore &store, QObject *parent) : QAbstractListModel(parent), m_store(store)
{
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        // Only message changes affect rows. With no turns, count() - 1 would be -1 and there is no
        // row range to name.
        if (property == MailStore::Property::messages && !m_turns.isEmpty())
            emit dataChanged(index(0), index(count() - 1), {Role::foundRole});
    });
}

// Returns the first turn whose id matches, or -1 when none does.
qsizetype AssistantTurns::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_turns.size(); ++i) {
        if (m_turns[i].id == id)
            return i;
    }
    return -1;
}

const AssistantTurn *AssistantTurns::find(const QUuid &id) const
{
    const qsizetype i = indexOf(id);
    // The pointer aims into m_turns, so it stays usable only until the list next changes (append,
    // clear).
    return i < 0 ? nullptr : &m_turns[i];
}

void AssistantTurns::append(AssistantTurn turn)
{
    // Rows are only ever added at the end: with 3 turns the new row is row 3, as both first and
    // last.
    beginInsertRows({}, count(), count());
    m_turns.append(std::move(turn));
    endInsertRows();
    // Sent after endInsertRows, so the count property and the rows agree when QML reads them.
    emit countChanged();
}

bool AssistantTurns::replace(const AssistantTurn &turn)
{
    const qsizetype i = indexOf(turn.id);
    if (i < 0)
        return false;
    // The whole turn is overwritten. Because dataChanged names no roles, views refresh every role
    // of that row.
    m_turns[i] = turn;
    emit dataChanged(index(int(i)), index(int(i)));
    return true;
}

void AssistantTurns::clear()
{
    // An empty list needs no reset and no count signal.
    if (m_turns.isEmpty())
        return;
    beginResetModel();
    m_turns.clear();
    endResetModel();
    emit countChanged();
}

void AssistantTurns::toggleShowAll(const QUuid &id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    // Only the display flag flips; the found ids themselves stay untouched.
    m_turns[i].showAllResults = !m_turns[i].showAllResults;
    emit dataChanged(index(int(i)), index(int(i)), {Role::foundRole, Role::moreTextRole});
}

QVariantList AssistantTurns::foundRows(const AssistantTurn &turn, const MailStore &store)
{
    // Worked example: with 9 found and foundLimit 6, 6 rows are shown, or 9 once showAllResults is
    // set; with 4 found, 4 are shown either way.
    const qsizetype shown = turn.showAllResults ? turn.found.size() : std::min<qsizetype>(foundLimit, turn.found.size());
    QVariantList rows;
    for (qsizetype i = 0; i < shown; ++i) {
        const QString &id = turn.found[i];
        // Looked up by id on each call, so the rows reflect the store as it is now.
        const auto message = store.messages().constFind(id);
        if (message == store.messages().cend()) {
            rows.append(QVariantMap{{u"id"_qs, id}, {u"present"_qs, false}});
            // A message the store no longer holds still gets a row, so the positions of the others
            // do not shift.
            continue;
        }
        // The reason comes from foundReasons by id; an id with no reason gets an empty string.
        rows.append(QVariantMap{{u"id"_qs, id},
                                {u"present"_qs, true},
                                {u"name"_qs, message->from.display()},
                                {u"email"_qs, message->from.email},
                                {u"subject"_qs, message->subject},
                                {u"reason"_qs, turn.foundReasons.value(id)},
                                {u"date"_qs, ListDate::list(message->date)}});
    }
    return rows;
}

QString AssistantTurns::moreText(const AssistantTurn &turn)
{
    // Worked example: 6 found gives an empty string and no toggle, while 7 found gives "Show all 7
    // results".
    if (turn.found.size() <= foundLimit)
        return {};
    return turn.showAllResults ? u"Show fewer results"_qs
                               : u"Show all "_qs + QString::number(turn.found.size()) + u" results"_qs;
}

int AssistantTurns::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant AssistantTurns::data(const QModelIndex &index, int role) const
{
    // A row at or past the end yields an empty QVariant.
    if (!index.isValid() || index.row() >= count())
        return {};
    const AssistantTurn &turn = m_turns[index.row()];
    switch (role) {
    case Role::turnIDRole:
        return turn.id.toString(QUuid::WithoutBraces);
    case Role::requestRole:
        return turn.request;
    case Role::workingRole:
        return turn.working;
    case Role::replyRole:
        return turn.reply;
    case Role::errorRole:
        // With no error, QML gets an empty string.
        return turn.error.value_or(QString());
    case Role::stepsRole: {
        QVariantList steps;
        // The undo itself is not exposed, only whether one exists.
        for (const AIService::AssistantStep &step : turn.steps)
            steps.append(QVariantMap{{u"icon"_qs, step.icon},
                                     {u"text"_qs, step.text},
                                     {u"detail"_qs, step.detail},
                                     {u"undo"_qs, step.undo.has_value()}});
        return steps;
    }
    case Role::foundRole:
        // Computed on every read, so the dataChanged sent from the constructor is enough to
        // refresh it.
        return foundRows(turn, m_store);
    case Role::moreTextRole:
        return moreText(turn);
    case Role::hasDraftRole:
        return turn.draft.has_value();
    case Role::draftToRole:
        // With no draft, each draft field reads as an empty string; hasDraft tells the two cases
        // apart.
        return turn.draft ? turn.draft->to : QString();
    case Role::draftSubjectRole:
        return turn.draft ? turn.draft->subject : QString();
    case Role::draftBodyRole:
        return turn.draft ? turn.draft->body : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> AssistantTurns::roleNames() const
{
    // These are the names QML delegates use to read each role.
    return {{Role::turnIDRole, "turnID"},     {Role::requestRole, "request"},   {Role::workingRole, "working"},
            {Role::replyRole, "reply"},       {Role::errorRole, "error"},       {Role::stepsRole, "steps"},
            {Role::foundRole, "found"},       {Role::moreTextRole, "moreText"}, {Role::hasDraftRole, "hasDraft"},
            {Role::draftToRole, "draftTo"},   {Role::draftSubjectRole, "draftSubject"},
            {Role::draftBodyRole, "draftBody"}};
}
