#pragma once

#include "QuietEngine.h"
#include "MailStore.h"
#include "ManualClock.h"

#include <QTemporaryDir>

#include <memory>

// Records the older-mail requests an engine gets; everything else does nothing.
class OlderRecorder final : public QuietEngine {
public:
    explicit OlderRecorder(QString accountID, std::shared_ptr<QList<std::pair<QString, QString>>> requests)
        : m_accountID(std::move(accountID)), m_requests(std::move(requests))
    {
    }
    QCoro::Task<void> loadOlder(QString folder, int count) override;

private:
    QString m_accountID;
    std::shared_ptr<QList<std::pair<QString, QString>>> m_requests;
};

// A store of real accounts on a private folder: "acct-1" (with an inbox, Sent, Archive, Spam and Trash)
// and, when asked, "acct-2" with the same folders. Messages are added to acct-1's inbox one minute apart,
// the newest last, so the list shows them in reverse order of adding. Engines record older-mail requests.
class ListFixture {
public:
    // The clock stands at a Wednesday, 10:00 UTC.
    static constexpr double noon = 1'781'085'600; // 2026-06-10 10:00 UTC
    explicit ListFixture(int accounts = 1);

    MailStore &store() { return *m_store; }
    std::shared_ptr<ManualClock> clock() { return m_clock; }
    QString add(std::uint32_t uid, bool seen = false, const QString &account = u"acct-1"_qs);
    // Adds `count` messages with uids 1…count and gives their ids in list order (newest first).
    QStringList fill(int count);
    const QList<std::pair<QString, QString>> &olderRequests() const { return *m_requests; }

private:
    QTemporaryDir m_root;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<QList<std::pair<QString, QString>>> m_requests;
    std::unique_ptr<MailStore> m_store;
};
