/*
 * Builds the palette's rows from the query and keeps them in step with the store while the palette
 * is open. Store changes arrive through storeChanged, which chooses between feeding the mail to
 * the search thread, starting afresh, a full recompute that restarts the search, or only
 * rebuilding rows from what was already found. recompute keeps the earlier finds that still match
 * and starts PaletteSearch; found replaces them when the answer lands. computeRows rebuilds the
 * whole list each time from m_found and a fresh command table, and run copies the chosen row,
 * closes the palette, then acts on it.
 */
#include "PaletteModel.h"

#include "CommandKeys.h"
#include "ListDate.h"
#include "MailStore.h"
#include "NewestFirst.h"
#include "PaletteCommands.h"
#include "FieldText.h"
#include "SearchMatcher.h"
#include "TestModes.h"
#include "UnicodeText.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// At most this many commands follow the found messages and people in search mode.
constexpr qsizetype searchCommands = 4;
// An empty query shows at most this many recent inbox messages.
constexpr qsizetype recentMessages = 5;
// An empty query then shows this many commands from the head of the table.
constexpr qsizetype recentCommands = 6;
// Past this many changed messages a new search costs less than asking whether any of them shows.
constexpr qsizetype maxFollowedChanges = 256;

// The commands whose lower-cased title holds the lower-cased needle, in table order.
QList<PaletteCommand> titled(const QList<PaletteCommand> &commands, const QString &needle)
{
    // The needle is lowered once, outside the loop. An empty needle is held by every title, so a
    // bare ">" lists the whole table.
    const QString lowered = UnicodeText::lowercased(needle);
    QList<PaletteCommand> result;
    for (const PaletteCommand &command : commands) {
        if (UnicodeText::lowercased(command.title).contains(lowered))
            result.append(command);
    }
    return result;
}


// The members of the other kinds stay default-constructed, which the row's id and its equality
// then compare.
PaletteModel::Row commandRow(const PaletteCommand &command)
{
    return {PaletteModel::Row::Kind::command, command, {}, {}, {}};
}

PaletteModel::Row messageRow(const MessageSummary &message)
{
    return {PaletteModel::Row::Kind::message, {}, message, {}, {}};
}

} // namespace

// The one-letter prefix keeps a command and a message that share an id apart within one list.
QString PaletteModelRow::id() const
{
    switch (kind) {
    case Kind::command:
        return u'c' + command.id;
    case Kind::message:
        return u'm' + message.id;
    case Kind::person:
        return u'p' + person.email;
    case Kind::searchAll:
        break;
    }
    return u's' + text;
}

// m_search is built on the same store and follows its mail from the start. If the palette is
// already showing when the model is made, the rows are filled at once.
PaletteModel::PaletteModel(MailStore &store, LabelPrompt &labelPrompt, MessageExport &messageExport, QObject *parent)
    : KeyedListModel(parent), m_store(store), m_labelPrompt(labelPrompt), m_export(messageExport), m_search(store)
{
    connect(&m_search, &PaletteSearch::found, this, &PaletteModel::found);
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) { storeChanged(int(property)); });
    if (m_store.showPalette())
        start();
}

// A change of the mail is handed to the search thread even while the palette is closed, so its
// index is current when the palette opens. Opening starts afresh. Closing stops the search and
// empties both what was found and the table it was found in. While closed, nothing else is
// followed.
void PaletteModel::storeChanged(int changed)
{
    using P = MailStore::Property;
    const auto property = P(changed);
    if (property == P::messages)
        m_search.follow();
    if (property == P::showPalette) {
        if (m_store.showPalette()) {
            start();
        } else {
            m_search.stop();
            m_found = {};
            m_searched = MessageTable();
            applyRows({});
        }
        return;
    }
    if (!m_store.showPalette())
        return;
    if (property == P::accounts)
        emit accountsChanged();
    // While a search text stands, a change of the mail that touches no found or matching message
    // only moves m_searched forward. Later changes are then compared against the present mail, and
    // the rows and the running search are left alone.
    if (property == P::messages && !searchText().isEmpty() && !touchesFound()) {
        m_searched = m_store.messages();
        return;
    }
    // What a search reads: the mail, its bodies, where it lies and its labels.
    static const QList<P> searched{P::accounts, P::folders, P::messages, P::bodies, P::labels};
    // What the other rows read: the recent list's scope, the focus, the command titles.
    static const QList<P> shown{P::settings, P::workspaces, P::vips, P::localMetaStore, P::workspaceID, P::focusedID,
                                P::windowWidth, P::sidebarFloating};
    // Changes to what a search reads restart it. Changes to what other rows read restart nothing
    // when a text is typed: the rows are only rebuilt from m_found. With no text, recompute does
    // the same rebuild anyway.
    if (searched.contains(property) || (shown.contains(property) && searchText().isEmpty()))
        recompute();
    else if (shown.contains(property))
        applyRows(computeRows());
}

// Every opening resets the account filter and the highlight. The query is a staged one if Snapshot
// offers it, else ">" when the window state asks to start with commands, else empty.
void PaletteModel::start()
{
    m_accountFilter.reset();
    emit accountsChanged();
    const std::optional<QString> staged = Snapshot::paletteQuery();
    m_query = staged ? *staged : m_store.windowState().paletteStartsWithCommands() ? u">"_qs : QString();
    emit queryChanged();
    m_index = 0;
    emit indexChanged();
    recompute();
}

// An unchanged text returns early, so the highlight and the search are kept.
void PaletteModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    setIndex(0);
    recompute();
}

// Command mode depends only on the first character, so ">" followed by any text, or by nothing,
// lists commands.
bool PaletteModel::commandMode() const
{
    return m_query.startsWith(u'>');
}

QString PaletteModel::placeholder() const
{
    return commandMode() ? QString() : u"Search mail, people and commands, or type >"_qs;
}

QString PaletteModel::runVerb() const
{
    return commandMode() ? u"to do it"_qs : u"to open"_qs;
}

QString PaletteModel::modeTitle() const
{
    return commandMode() ? u"Commands"_qs : u"Search Everywhere"_qs;
}

// An empty id becomes no filter. A choice equal to the present one neither signals nor searches
// again.
void PaletteModel::setAccountFilter(const QString &accountID)
{
    std::optional<QString> filter;
    if (!accountID.isEmpty())
        filter = accountID;
    if (filter == m_accountFilter)
        return;
    m_accountFilter = filter;
    emit accountsChanged();
    recompute();
}

// The menu is hidden in command mode and whenever fewer than two accounts exist.
bool PaletteModel::showsAccountMenu() const
{
    return !commandMode() && m_store.accounts().size() >= 2;
}

QString PaletteModel::accountTitle() const
{
    // A filter whose account is no longer in the store reads as "All Accounts".
    const Account *account = m_accountFilter ? m_store.account(*m_accountFilter) : nullptr;
    return account ? account->name : u"All Accounts"_qs;
}

QVariantList PaletteModel::accountMenu() const
{
    // The first item is checked exactly when no filter is set.
    QVariantList items{QVariantMap{{u"id"_qs, QString()}, {u"title"_qs, u"All Accounts"_qs}, {u"checked"_qs, !m_accountFilter}}};
    for (const Account &account : m_store.accounts()) {
        items.append(QVariantMap{{u"id"_qs, account.id}, {u"title"_qs, account.name},
                                 {u"checked"_qs, m_accountFilter == account.id}});
    }
    return items;
}

// The command table is built afresh on each call, so titles follow the focus. In command mode the
// needle is the rest after ">", trimmed: "> arch" looks for "arch".
QList<PaletteModel::Row> PaletteModel::computeRows() const
{
    const QList<PaletteCommand> commands = PaletteCommands::all(m_store, m_labelPrompt, m_export);
    QList<Row> rows;
    if (commandMode()) {
        const QString needle = FieldText::trimmed(QStringView(m_query).mid(1)).toString();
        for (const PaletteCommand &command : titled(commands, needle))
            rows.append(commandRow(command));
        return rows;
    }
    const QString text = searchText();
    return text.isEmpty() ? recentRows(commands) : searchRows(text, commands);
}

QString PaletteModel::searchText() const
{
    return commandMode() ? QString() : FieldText::trimmed(m_query).toString();
}

bool PaletteModel::matches(const MessageSummary &message, const QString &text) const
{
    return SearchMatcher::exactMatches(message, text, m_store) || SearchMatcher::naturalMatches(message, text, m_store);
}

// Walks the differences between the present mail and m_searched. Once touched is true, or more
// than maxFollowedChanges differences have been counted, the short-circuit skips the costly
// matcher for the rest. A removed message (no after) counts only if it was shown.
bool PaletteModel::touchesFound() const
{
    // A change can alter what was found only where a message shown changed or left, or a message that matches
    // came or changed.
    const QString text = searchText();
    QSet<QString> shown;
    for (const MessageSummary &message : m_found.messages)
        shown.insert(message.id);
    bool touched = false;
    qsizetype changes = 0;
    m_store.messages().differences(m_searched, [&](const QString &id, const MessageSummary *, const MessageSummary *after) {
        touched = touched || ++changes > maxFollowedChanges || shown.contains(id) || (after && matches(*after, text));
    });
    return touched;
}

// Order: the list's search row first, then found messages, people, and at most searchCommands
// matching commands. With 10 matching commands, 4 are shown.
QList<PaletteModel::Row> PaletteModel::searchRows(const QString &text, const QList<PaletteCommand> &commands) const
{
    QList<Row> rows{{Row::Kind::searchAll, {}, {}, {}, text}};
    for (const MessageSummary &message : m_found.messages)
        rows.append(messageRow(message));
    for (const MailAddress &person : m_found.people)
        rows.append({Row::Kind::person, {}, {}, person, {}});
    const QList<PaletteCommand> matching = titled(commands, text);
    for (const PaletteCommand &command : matching.first(std::min(matching.size(), searchCommands)))
        rows.append(commandRow(command));
    return rows;
}

// Walks the ordered mail newest first and keeps inbox messages of accounts in the workspace scope.
// It stops at recentMessages rows or when the mail runs out, then appends the first recentCommands
// commands.
QList<PaletteModel::Row> PaletteModel::recentRows(const QList<PaletteCommand> &commands) const
{
    const QSet<QString> scope = m_store.membership().matchContext().workspaceScope;
    NewestFirst candidates(m_store.mailLists().orderedMessages());
    QList<Row> rows;
    while (rows.size() < recentMessages) {
        const MessageSummary *message = candidates.next();
        if (!message)
            break;
        if (scope.contains(message->accountID) && m_store.role(*message) == FolderRole::inbox)
            rows.append(messageRow(*message));
    }
    for (const PaletteCommand &command : commands.first(std::min(commands.size(), recentCommands)))
        rows.append(commandRow(command));
    return rows;
}

// With no search text, no search runs and nothing found is kept.
void PaletteModel::recompute()
{
    const QString text = searchText();
    if (text.isEmpty()) {
        m_search.stop();
        m_found = {};
        applyRows(computeRows());
        return;
    }
    // Until the answer lands the rows keep what was found before, as the store holds it now, where it still
    // matches: typing on narrows the rows instead of emptying them.
    PaletteSearch::Answer kept;
    // The kept messages pass the same rules as PaletteSearch::find: the filter's account, outside
    // Trash, and still matching the new text.
    for (const MessageSummary &message : std::as_const(m_found.messages)) {
        const auto now = m_store.messages().constFind(message.id);
        if (now != m_store.messages().cend() && (!m_accountFilter || now->accountID == *m_accountFilter)
            && m_store.role(*now) != FolderRole::trash && matches(*now, text))
            kept.messages.append(*now);
    }
    QList<ContactBook::Contact> people;
    for (const MailAddress &person : std::as_const(m_found.people))
        people.append({person, 0, 0});
    // The people found before are ranked again against the new text, cut to shownPeople.
    kept.people = ContactBook::suggestions(people, text, PaletteSearch::shownPeople);
    m_found = kept;
    // m_searched is set before the search starts, so touchesFound measures later changes against
    // the mail this search reads.
    m_searched = m_store.messages();
    m_search.start(text, m_accountFilter);
    // A small mailbox is searched at once and found has already applied the rows, so they are
    // applied here only while a search is still running.
    if (m_search.running())
        applyRows(computeRows());
}

// The answer replaces m_found whole, including the messages kept in the meantime.
void PaletteModel::found(const PaletteSearch::Answer &answer)
{
    m_found = answer;
    applyRows(computeRows());
    emit searched();
}

// countChanged is emitted only when setRows reports a change, so an identical rebuild stays quiet.
void PaletteModel::applyRows(const QList<Row> &rows)
{
    if (setRows(rows))
        emit countChanged();
}

QVariant PaletteModel::data(const QModelIndex &index, int role) const
{
    const Row *found = at(index);
    if (!found)
        return {};
    const Row &row = *found;
    switch (Role(role)) {
    case RowIDRole:
        return row.id();
    case KindRole:
        return int(row.kind);
    case IconRole:
        // Only the search row has a fixed icon. Other rows read the command's icon, which is
        // default for message and person rows.
        return row.kind == Row::Kind::searchAll ? u"mail-search-01"_qs : row.command.icon;
    case TitleRole:
        // For the text invoice the title is Show all mail with “invoice”. For from:"Ann" it is
        // Show all mail with from:"Ann", without added quotes.
        if (row.kind == Row::Kind::searchAll) {
            // Typographic quotes round a text that holds a straight one would read as two quotations.
            return row.text.contains(u'"') ? u"Show all mail with "_qs + row.text
                                           : u"Show all mail with \u201c"_qs + row.text + u'\u201d';
        }
        return row.command.title;
    case ShortcutRole:
        return CommandKeys::text(row.command.shortcut);
    case NameRole:
        return row.kind == Row::Kind::person ? row.person.display() : row.message.from.display();
    case EmailRole:
        return row.kind == Row::Kind::person ? row.person.email : row.message.from.email;
    case DateRole:
        return row.kind == Row::Kind::message ? ListDate::list(row.message.date) : QString();
    case SubjectRole:
        return row.message.subject;
    case UnreadRole:
        // Only a message row can be unread.
        return row.kind == Row::Kind::message && !row.message.seen;
    }
    return {};
}

QHash<int, QByteArray> PaletteModel::roleNames() const
{
    return {{RowIDRole, "rowID"}, {KindRole, "kind"},       {IconRole, "icon"},    {TitleRole, "title"},
            {ShortcutRole, "shortcut"}, {NameRole, "name"}, {EmailRole, "email"}, {DateRole, "date"},
            {SubjectRole, "subject"}, {UnreadRole, "unread"}};
}

void PaletteModel::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

void PaletteModel::moveDown()
{
    // An empty list keeps the highlight at 0. Otherwise it stops at the last row.
    setIndex(rows().isEmpty() ? 0 : std::min(m_index + 1, int(rows().size() - 1)));
}

void PaletteModel::moveUp()
{
    setIndex(std::max(m_index - 1, 0));
}

void PaletteModel::hover(int position)
{
    if (position >= 0 && position < rows().size())
        setIndex(position);
}

void PaletteModel::runHighlighted()
{
    // A highlight outside the rows runs nothing; run treats that as Return with no row.
    run(m_index >= 0 && m_index < rows().size() ? std::optional(rows()[m_index]) : std::nullopt);
}

void PaletteModel::runRow(int position)
{
    if (position >= 0 && position < rows().size())
        run(rows()[position]);
}

void PaletteModel::close()
{
    m_store.windowState().setShowPalette(false);
}

void PaletteModel::run(const std::optional<Row> &chosen)
{
    // With no row, a non-empty query in search mode becomes the list's search as typed, untrimmed,
    // and the palette closes. In command mode, or with an empty query, the palette stays open.
    if (!chosen) {
        if (!m_query.isEmpty() && !commandMode()) {
            m_store.setSearchText(m_query);
            close();
        }
        return;
    }
    // Closing clears the rows; the chosen one is a copy.
    const Row row = *chosen;
    // The action runs only after the palette has been hidden and its rows cleared.
    close();
    switch (row.kind) {
    case Row::Kind::command:
        row.command.run(m_store);
        break;
    case Row::Kind::message:
        m_store.navigation().reveal(row.message.id);
        break;
    case Row::Kind::person:
        m_store.compose(ComposeRequest::Kind::new_, std::nullopt, recipient(row.person));
        break;
    case Row::Kind::searchAll:
        // The rail is switched to mail only when it is elsewhere, so the search lands in the mail
        // list.
        if (m_store.rail() != RailSection::mail)
            m_store.setRail(RailSection::mail);
        m_store.setSearchText(row.text);
        break;
    }
}

QString PaletteModel::recipient(const MailAddress &address)
{
    static const QString special = u",;:\""_qs;
    const bool quote = std::any_of(address.name.cbegin(), address.name.cend(),
                                   [](QChar c) { return special.contains(c); });
    if (!quote)
        return address.plain();
    QString name = address.name;
    name.replace(u'"', u"\\\""_qs);
    return u'"' + name + u"\" <"_qs + address.email + u'>';
}
