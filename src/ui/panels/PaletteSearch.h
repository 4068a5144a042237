#pragma once

#include "ContactBook.h"
#include "MailAddress.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MailStore;
class MailStoreView;

// The messages and people the command palette finds for a query, looked for on the search thread so that no key
// waits for the mailbox. That one thread keeps the word index, the matchers' caches and the people of the mail:
// it builds them as soon as a palette exists, follows each change of the mail, and works one search at a time,
// so a key typed before the index is ready is answered when it lands. A newer search drops an older one, which stops where it is and
// is never delivered. A small mailbox is searched at once on the calling thread.
class PaletteSearch : public QObject {
    Q_OBJECT

public:
    // The palette shows this many found messages and people.
    static constexpr qsizetype shownMessages = 8;
    static constexpr int shownPeople = 3;

    struct Answer {
        // Newest first.
        QList<MessageSummary> messages;
        // In the contacts' order, those where the text starts a word first.
        QList<MailAddress> people;
    };

    explicit PaletteSearch(MailStore &store, QObject *parent = nullptr);
    ~PaletteSearch() override;

    // Hands the store's mail to the search thread's index and people.
    void follow();
    // Looks for `text` in every account, or in `accountID`'s alone; `found` follows.
    void start(const QString &text, const std::optional<QString> &accountID);
    // Drops the search under way.
    void stop();
    bool running() const { return m_running != nullptr; }

    // The newest messages that match `text`, outside Trash and of `accountID` when given, and the people of
    // `contacts` whose name or address holds it; nothing once `dropped` answers true.
    static Answer find(const MailStoreView &store, const QList<ContactBook::Contact> &contacts, const QString &text,
                       const std::optional<QString> &accountID, const std::function<bool()> &dropped);

signals:
    void found(const PaletteSearch::Answer &answer);

private:
    // The newest table handed over and not yet taken by the search thread: a run of changes is followed once.
    struct Handover {
        QMutex mutex;
        std::optional<MessageTable> table;
        ContactBook::Lookups lookups;
    };

    MailStore &m_store;
    std::shared_ptr<Handover> m_handover;
    // The latest search; an older one sees it move on and stops.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    std::unique_ptr<QFutureWatcher<Answer>> m_running;
};
