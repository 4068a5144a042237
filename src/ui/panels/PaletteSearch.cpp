#include "PaletteSearch.h"

#include "MailStore.h"
#include "MailStoreCopy.h"
#include "NewestFirst.h"
#include "SearchIndex.h"
#include "SearchMatcher.h"

#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Below this many messages a search on the calling thread answers sooner than a handover to the search thread.
constexpr qsizetype searchedAtOnce = 2000;

// One thread that never expires: the index and the matchers' caches are its own and live as long as it does,
// and its work runs in the order it was handed over.
struct SearchThread {
    QThreadPool pool;
    SearchThread()
    {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
    }
};

QThreadPool &searchThread()
{
    static SearchThread thread;
    return thread.pool;
}

// The people of the mail the search thread saw last, kept by following what changed since, as the index is.
struct People {
    ContactBook book;
    MessageTable seen;
};

QList<ContactBook::Contact> peopleOf(const MessageTable &messages, const ContactBook::Lookups &lookups)
{
    thread_local People people;
    if (people.book.following()) {
        QList<std::pair<const MessageSummary *, const MessageSummary *>> changes;
        messages.differences(people.seen, [&](const QString &, const MessageSummary *before, const MessageSummary *after) {
            changes.append(std::pair(before, after));
        });
        // Past a quarter of the mail (another table, an account removed) a whole gathering is cheaper.
        if (changes.size() > people.seen.size() / 4)
            people.book.forget();
        else {
            for (const auto &[before, after] : std::as_const(changes))
                people.book.follow(before, after, lookups);
        }
    }
    people.seen = messages;
    return people.book.contacts({messages, lookups});
}

} // namespace

PaletteSearch::PaletteSearch(MailStore &store, QObject *parent)
    : QObject(parent), m_store(store), m_handover(std::make_shared<Handover>()),
      m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    follow();
}

PaletteSearch::~PaletteSearch()
{
    stop();
}

void PaletteSearch::follow()
{
    if (m_store.messages().size() < searchedAtOnce)
        return;
    {
        QMutexLocker lock(&m_handover->mutex);
        const bool waiting = m_handover->table.has_value();
        m_handover->table = m_store.messages();
        m_handover->lookups = m_store.contactLookups();
        if (waiting)
            return;
    }
    searchThread().start([handover = m_handover] {
        std::optional<MessageTable> table;
        ContactBook::Lookups lookups;
        {
            QMutexLocker lock(&handover->mutex);
            table.swap(handover->table);
            lookups = handover->lookups;
        }
        SearchIndex::ofThisThread().follow(*table);
        peopleOf(*table, lookups);
    });
}

void PaletteSearch::start(const QString &text, const std::optional<QString> &accountID)
{
    stop();
    if (m_store.messages().size() < searchedAtOnce) {
        emit found(find(m_store, m_store.contacts(), text, accountID, [] { return false; }));
        return;
    }
    const quint64 search = ++*m_latest;
    // The copy is made here, on the store's thread; the search thread reads nothing else of the store.
    auto copy = std::make_shared<const MailStoreCopy>(
        m_store, m_store.bodies(), m_store.accounts(),
        [roles = m_store.membership().roles()](const MessageSummary &message) { return Membership::roleIn(roles, message); });
    m_running = std::make_unique<QFutureWatcher<Answer>>();
    QFutureWatcher<Answer> *watcher = m_running.get();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const Answer answer = watcher->result();
        // Not deleted while it signals; a search started from `found` finds none running.
        m_running.release()->deleteLater();
        emit found(answer);
    });
    watcher->setFuture(QtConcurrent::run(&searchThread(), [copy, lookups = m_store.contactLookups(), text, accountID,
                                                           latest = m_latest, search] {
        const auto dropped = [&] { return latest->load(std::memory_order_relaxed) != search; };
        if (dropped())
            return Answer();
        return find(*copy, peopleOf(copy->messages(), lookups), text, accountID, dropped);
    }));
}

void PaletteSearch::stop()
{
    ++*m_latest;
    m_running.reset();
}

PaletteSearch::Answer PaletteSearch::find(const MailStoreView &store, const QList<ContactBook::Contact> &contacts,
                                          const QString &text, const std::optional<QString> &accountID,
                                          const std::function<bool()> &dropped)
{
    // The matchers are the costly part: only the messages whose words may match are read, the newest first, and
    // the search stops at the newest few that match.
    std::optional<QList<const MessageSummary *>> indexed = SearchIndex::ofThisThread().candidates(text, store.messages(), store);
    if (!indexed) {
        indexed.emplace();
        indexed->reserve(store.messages().size());
        for (const MessageSummary &message : store.messages())
            indexed->append(&message);
    }
    NewestFirst candidates(*indexed);
    Answer answer;
    QList<MessageSummary> &messages = answer.messages;
    while (messages.size() < shownMessages && !dropped()) {
        const MessageSummary *message = candidates.next();
        if (!message)
            break;
        if ((accountID && message->accountID != *accountID) || store.role(*message) == FolderRole::trash)
            continue;
        if (SearchMatcher::exactMatches(*message, text, store) || SearchMatcher::naturalMatches(*message, text, store))
            messages.append(*message);
    }
    if (dropped())
        return {};
    answer.people = ContactBook::suggestions(contacts, text, shownPeople);
    return answer;
}
