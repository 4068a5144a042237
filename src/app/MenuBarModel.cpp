#include "MenuBarModel.h"

#include "ListDate.h"
#include "LocaleCalendar.h"
#include "MailStore.h"
#include "RelativeDate.h"

#include <QVariantMap>

#include <algorithm>

MenuBarModel::MenuBarModel(MailStore &store, Services services, QObject *parent)
    : QObject(parent), m_store(store), m_services(std::move(services)), m_labelPrompt(store),
      m_export(store), m_commands(store, m_labelPrompt, m_export)
{
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        switch (property) {
        case P::messages:
        case P::signInCodes:
        case P::accounts:
        case P::folders:
        case P::settings:
        case P::localMetaStore:
        case P::knownSenders:
            emit changed();
            break;
        default:
            break;
        }
    });
}

MenuBarModel::~MenuBarModel() = default;

QList<SignInCode> MenuBarModel::codeList(const QList<SignInCode> &codes)
{
    return codes.mid(0, maxCodes);
}

QList<const MessageSummary *> MenuBarModel::latest(const MailStore &store)
{
    QList<const MessageSummary *> kept;
    for (const MessageSummary *message : store.mailLists().orderedMessages()) {
        if (store.role(*message) == FolderRole::inbox && store.mailLists().tab(*message) == InboxCategory::primary)
            kept.append(message);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    return kept.mid(0, maxLatest);
}

std::optional<QUrl> MenuBarModel::openableLink(const SignInCode &entry)
{
    if (!entry.link)
        return std::nullopt;
    // Only the web: a stored link is mail-derived, and other schemes would start whatever handles them.
    const QUrl url(*entry.link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"https" && scheme != u"http") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QList<MenuBarModel::CodeRow> MenuBarModel::codes() const
{
    const double now = m_services.now();
    QList<CodeRow> rows;
    for (const SignInCode &entry : codeList(m_store.upkeep().signInCodes())) {
        CodeRow row;
        row.id = entry.id();
        row.sender = entry.sender;
        // A date ahead of the clock reads as now.
        row.when = RelativeDate::named(std::min(entry.date, now), now, LocaleCalendar::currentLocaleID());
        row.copied = m_copied == row.id;
        row.trailing = row.copied ? u"Copied"_qs : entry.code ? *entry.code : u"Open link"_qs;
        rows.append(row);
    }
    return rows;
}

QList<MenuBarModel::MailRow> MenuBarModel::mails() const
{
    const double now = m_services.now();
    QList<MailRow> rows;
    for (const MessageSummary *message : latest(m_store)) {
        const MailRow row{message->id,      message->from.display(),
                          message->from.email, message->subject,
                          ListDate::list(message->date, now, LocaleCalendar::current()), !message->seen};
        rows.append(row);
    }
    return rows;
}

int MenuBarModel::unreadCount() const
{
    return m_store.unreadCount(MailboxSelection::allInboxes());
}

QString MenuBarModel::unreadText() const
{
    return QString::number(unreadCount()) + u" unread"_qs;
}

QVariantList MenuBarModel::codeRows() const
{
    QVariantList rows;
    for (const CodeRow &row : codes()) {
        rows.append(QVariantMap{{u"id"_qs, row.id},
                                {u"sender"_qs, row.sender},
                                {u"when"_qs, row.when},
                                {u"trailing"_qs, row.trailing},
                                {u"copied"_qs, row.copied}});
    }
    return rows;
}

QVariantList MenuBarModel::mailRows() const
{
    QVariantList rows;
    for (const MailRow &row : mails()) {
        rows.append(QVariantMap{{u"id"_qs, row.id},
                                {u"name"_qs, row.name},
                                {u"email"_qs, row.email},
                                {u"subject"_qs, row.subject},
                                {u"date"_qs, row.date},
                                {u"unread"_qs, row.unread}});
    }
    return rows;
}

void MenuBarModel::activateCode(const QString &id)
{
    const QList<SignInCode> listed = codeList(m_store.upkeep().signInCodes());
    const auto entry = std::find_if(listed.cbegin(), listed.cend(), [&id](const SignInCode &code) { return code.id() == id; });
    if (entry == listed.cend())
        return;
    if (entry->code) {
        m_services.copy(*entry->code);
        m_copied = id;
        emit changed();
        return;
    }
    if (const std::optional<QUrl> link = openableLink(*entry))
        m_services.openUrl(*link);
}

void MenuBarModel::openMessage(const QString &id)
{
    m_store.navigation().reveal(id);
    m_services.openMainWindow();
}

void MenuBarModel::openMainWindow()
{
    m_services.openMainWindow();
}

void MenuBarModel::checkMail()
{
    m_commands.trigger(u"checkMail"_qs);
}

void MenuBarModel::quit()
{
    m_services.quit();
}
