#pragma once

#include "AccountEngine.h"
#include "Account.h"
#include "FetchItem.h"
#include "Folder.h"
#include "IMAPClient.h"
#include "InboxCategory.h"
#include "MailError.h"
#include "OutgoingMessage.h"
#include "PendingAction.h"
#include "StopToken.h"
#include "SyncStatus.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <optional>
#include <utility>

#include "MailStore.h"

// The synchroniser of one real account: a poll loop of passes, an IDLE watch on the inbox, and the
// passes themselves (folder list, one STATUS round for every folder, then each folder in turn).
// Lives on the main thread; the store owns it and stops it before dropping it. Loops hold it weakly
// and end through their stop tokens; a pass is held by whoever awaits it.
class SyncEngine final : public AccountEngine, public std::enable_shared_from_this<SyncEngine> {
public:
    // The account's password or a current OAuth access token (renewed first when asked).
    using SecretSource = std::function<QCoro::Task<QString>(Account account, bool forceRefresh)>;

    // Waits that are protocol choices; tests shorten them.
    struct Timing {
        // RFC 2177 asks clients to re-issue IDLE at least every 29 minutes; NATs drop quiet
        // connections far sooner, so nine minutes.
        double idleWait = 540;
        double inboxWait = 3;
        double firstPause = 5;
        double maxPause = 120;
        // Seconds between poll passes of a loopback server or of providers that drop idle sessions.
        double quickPoll = 30;
        // An IDLE that returns sooner than this without news ended at once.
        double quickIdleEnd = 1;
        // The wait for each SMTP reply; a server silent this long is taken as out of reach.
        double smtpWait = 60;
        // How the loops wait between their rounds; tests see the waits asked for.
        using Sleep = std::function<QCoro::Task<void>(std::shared_ptr<StopToken>, double seconds)>;
        Sleep sleep = &StopToken::sleep;
    };

    enum class PassResult { finished, retryRenewed, retryReconnect };

    struct Seen {
        quint64 modSeq = 0;
        quint32 uidNext = 0;
        qint64 exists = 0;
        bool operator==(const Seen &) const = default;
    };

    SyncEngine(QString accountID, MailStore &store, SecretSource secrets = {});
    ~SyncEngine() override;

    // The store's factory for the application: engines that read secrets from the credential store.
    static std::shared_ptr<AccountEngine> make(const QString &accountID, MailStore &store);

    void start() override;
    void stop() override;
    QCoro::Task<void> syncOnce(QStringList folders, bool inboxOnly) override;
    bool needsSignIn() const override { return m_needsSignIn; }
    QCoro::Task<Download> fetchBody(MessageSummary message) override;
    // The newest request goes first; one run at a time on the engine's own prefetch connection.
    void prefetch(QStringList ids) override;

    // ---- server actions (SyncEngineActions.cpp) ----
    void setFlags(UIDMap uids, QString flag, bool on) override;
    void move(UIDMap uids, QString to, LocalMove local, std::function<void()> then = {}) override;
    void moveBack(std::shared_ptr<const MoveReceipt> receipt, QStringList messageIDs, QString from,
                  QString to) override;
    void deleteForever(UIDMap uids) override;
    QCoro::Task<std::optional<quint32>> append(QString folder, QByteArray data, QStringList flags) override;
    // The UID criteria of a Message-ID search (angle brackets added): quoted while the value is
    // printable ASCII, else a literal after CHARSET UTF-8. Empty for an empty id.
    static QList<CommandPart> messageIDSearch(const QString &messageID);
    // No server action, body download or append of the account is waiting or running.
    bool actionsIdle() const { return !m_actionQueue->busy() && m_actionQueue->waiting() == 0; }
    // The failure of an action whose UIDs belong to an earlier incarnation of their folder.
    static MailError staleFolder();
    static bool isStale(std::exception_ptr error);
    // The failure of a kept action none of whose messages are left on the server.
    static MailError goneMail();
    // Sends the account's kept actions in order on the action connection, each checked against what
    // the server still holds; stops, keeping the rest, while the server cannot be reached (`tell`: with
    // the failure toast of the newest).
    static QCoro::Task<void> sendKept(std::shared_ptr<SyncEngine> engine, bool tell);
    // ---- end of server actions ----

    // The reader's body from a raw message; writes the attachments under the data root, named
    // after `messageID` (the store's id). Runs on any thread and never fails.
    static MessageBody body(const QByteArray &raw, const QString &messageID, const QString &dataRoot);

    // Whether an error means the OAuth access token was refused or expired (one renewal is worth it).
    static bool isTokenProblem(std::exception_ptr error);
    // A new, unconnected client for the account (MailError::auth for OAuth without a provider).
    static std::shared_ptr<IMAPClient> imapClient(const Account &account, const QString &secret);

    // ---- sending (SyncEngineSend.cpp) ----
    // Submits one message of the engine's account over SMTP (one more dialogue after a refused OAuth
    // token), files the Sent copy where the provider does not, starts a full pass and gives the
    // Message-ID written into the message. Throws what kept the message from being accepted; the
    // filing after a successful dialogue never throws.
    QCoro::Task<QString> send(OutgoingMessage message, SubmissionMark mark = {}) override;
    // The Sent copy and the draft clean-up of a message submitted before, without submitting it.
    QCoro::Task<QString> fileSent(OutgoingMessage message) override;
    // Every attachment's bytes in order; MailError::server naming the first one without a readable file.
    static QList<std::pair<Attachment, QByteArray>> readAttachments(const QList<Attachment> &attachments);
    // To, Cc, then Bcc addresses for RCPT TO: empty ones left out, repeats in other letter case too.
    static QStringList envelopeRecipients(const OutgoingMessage &message);
    // ---- end of sending ----

    // ---- account connection test (SyncEngineConnectionTest.cpp) ----
    // Proves a new account before it is stored: IMAP sign-in and folder list with `secret` (thrown on
    // failure, the connection closed), then an SMTP sign-in without a message. Nothing when both
    // worked; the warning for the user when only sending failed. `cancel` stands for the caller
    // giving up: MailError::cancelled at the next check.
    static QCoro::Task<std::optional<QString>> test(Account account, QString secret,
                                                    std::shared_ptr<StopToken> cancel = {});
    // The same with a standard stop token, as the store's account tester.
    static QCoro::Task<std::optional<QString>> testAccount(Account account, QString secret, std::stop_token stop);
    // ---- end of account connection test ----

    const QString &accountID() const { return m_accountID; }
    bool firstSyncDone() const { return m_firstSyncDone; }
    bool signInEnded() const { return m_signInEnded; }
    bool syncing() const { return m_syncing; }
    // Passes run since the engine was made (tests count coalescing with it).
    int passesRun() const { return m_passesRun; }
    // Whether the IDLE connection is currently parked on the inbox.
    bool idleReady() const { return m_idleReady; }
    bool prefetching() const { return m_prefetching; }
    // Sign-outs (LOGOUT and its answer) that stop() or the end of a run started and that have not ended:
    // a suspended one outlives the engine, so whoever ends the process waits for this to clear.
    bool closing() const { return *m_closing > 0; }
    // The same across every engine of the process, also those replaced or gone.
    static bool anyClosing();
    const QStringList &prefetchQueue() const { return m_prefetchNext; }
    bool hasPrefetchClient() const { return bool(m_prefetchClient); }

    Timing timing;
    // Monotonic seconds that space the folder listings, full flag fetches and Gmail category
    // refreshes; the engine's own elapsed time unless a test sets another clock.
    std::function<double()> clock;

    // ---- older mail: backfill of the role folders and loading on request ----------------------
    // The next `count` messages older than the oldest one held of `folder`, fetched on the sync
    // connection under its operation lock; never fails (errors only drop the sync connection).
    QCoro::Task<void> loadOlder(QString folder, int count) override;
    bool backfilling() const { return bool(m_backfillStop); }
    // Folders whose backfill has run in this engine's life since the folder's last UIDVALIDITY change.
    const QSet<QString> &backfilled() const { return m_backfilled; }
    // ---- end of older mail --------------------------------------------------------------------

private:
    // The account's password or OAuth access token, from the injected source or the credential store.
    QCoro::Task<QString> secret(Account account, bool forceRefresh);
    QCoro::Task<std::shared_ptr<IMAPClient>> makeClient(bool forceRefresh);
    // Appends the sent bytes, read, to the Sent folder on the action connection; failures are dropped.
    QCoro::Task<void> fileSentCopy(Account account, QByteArray bytes);
    // What follows an accepted submission: the Sent copy, the replaced draft's deletion and a pass.
    QCoro::Task<void> afterSubmission(std::shared_ptr<SyncEngine> keep, Account account, OutgoingMessage message,
                                      QByteArray bytes);
    void setError(const Account &account, std::exception_ptr error);
    void setPhase(SyncStatus::Phase phase);
    void startIdle();
    // The action connection, connected: the kept one while it answers, else a new one (on a renewed
    // token after an OAuth refusal, once). Only a connected client is kept.
    QCoro::Task<std::shared_ptr<IMAPClient>> action(bool forceRefresh);
    // The work of one server action on a connected client that holds its operation lock.
    using ActionWork = std::function<QCoro::Task<void>(std::shared_ptr<IMAPClient>)>;
    // Queues `work` behind the engine's earlier actions; one retry on a new connection, then the
    // failure toast and activity entry with `label`, then `failed`.
    void perform(QString label, ActionWork work, std::function<void()> failed = {});
    // A change of mail: performed as above, or kept for the next connection when the server cannot be
    // reached or earlier changes of the account are still kept.
    void act(PendingAction action, std::shared_ptr<MoveReceipt> receipt, std::function<void()> then);
    // The work of a change; a kept one (`kept`) first narrows its UIDs to the messages still there. A
    // move notes in `moved` each source folder the server has moved from.
    ActionWork workOf(const PendingAction &action, std::shared_ptr<MoveReceipt> receipt, std::function<void()> then,
                      bool kept, std::shared_ptr<QSet<QString>> moved);
    // What a change that finally failed takes back: the local copies of a move, except those of the
    // folders in `moved`.
    std::function<void()> failedOf(const PendingAction &action, std::shared_ptr<const QSet<QString>> moved);
    // `keepable`: the change to keep when the server cannot be reached.
    static QCoro::Task<void> performRun(std::shared_ptr<SyncEngine> engine, QString label, ActionWork work,
                                        std::function<void()> failed, std::optional<PendingAction> keepable);
    // The failure toast and activity entry of an action.
    void reportFailure(const QString &label, std::exception_ptr failure);
    static bool is(std::exception_ptr error, const MailError &expected);
    // The UIDs of `uids` the server still holds, in the incarnations named; recreated folders left out.
    static QCoro::Task<UIDMap> stillThere(std::shared_ptr<IMAPClient> client, UIDMap uids);
    QCoro::Task<void> attempt(ActionWork work, bool forceRefresh);
    // Selects `folder` afresh: whether the server shows the incarnation `uidValidity` names (0: any).
    static QCoro::Task<bool> selectSame(std::shared_ptr<IMAPClient> client, QString folder, quint32 uidValidity);
    // Runs `work` on each folder's UIDs after selectSame; a recreated folder is left alone and
    // reported by throwing staleFolder() once the others are done.
    using FolderWork = std::function<QCoro::Task<void>(QString folder, QList<quint32> uids)>;
    static QCoro::Task<void> eachFolder(std::shared_ptr<IMAPClient> client, UIDMap uids, FolderWork work);
    // The UIDVALIDITY the store holds for a folder of the account now (0: none yet).
    quint32 heldUIDValidity(const QString &folder) const;
    // Count the actions of this engine under way; the last one of a stopped engine closes the
    // action connection that stop() left to it.
    void actionBegan() { ++m_actionsOpen; }
    void actionEnded();
    // Drops the action connection after a failed attempt, without LOGOUT.
    void dropAction();
    QCoro::Task<std::optional<quint32>> appendOnce(QString folder, QByteArray data, QStringList flags);
    QCoro::Task<QList<quint32>> searchMessageID(std::shared_ptr<IMAPClient> client, QString messageID);
    // Deletes the replaced draft of a sent message unless Drafts was recreated since it was stored.
    // `queuedIn` is the UIDVALIDITY the outbox recorded, which outlives this engine.
    void deleteReplacedDraft(quint32 uid, std::optional<quint32> queuedIn);
    // The message's bytes, refused when its folder is no longer the incarnation `uidValidity` names.
    QCoro::Task<QByteArray> fetchOnce(MessageSummary message, quint32 uidValidity, bool forceRefresh);
    // body() on a worker thread, awaited.
    QCoro::Task<MessageBody> parse(QByteArray raw, QString messageID);
    QCoro::Task<void> prefetchBodies(QStringList ids, std::shared_ptr<int> count);
    QCoro::Task<void> prefetchSliceOf(QString folder, quint32 uidValidity, QList<MessageSummary> slice,
                                      std::shared_ptr<int> count);
    // Holds the engine to its end, so a run finishes even when the store drops the engine.
    static QCoro::Task<void> prefetchRun(std::shared_ptr<SyncEngine> engine, QStringList ids);

    QCoro::Task<PassResult> syncPass(Account account, QStringList extra, bool forceRefresh);
    QCoro::Task<void> passFolders(std::shared_ptr<IMAPClient> client, QStringList extra);
    QCoro::Task<void> refreshFolders(std::shared_ptr<IMAPClient> client);
    QCoro::Task<void> syncFolder(std::shared_ptr<IMAPClient> client, Folder folder, int initialCount,
                                 std::optional<IMAPClient::FolderStatus> status);
    // A fetched batch's summaries, made from the items alone with the senders known at the time:
    // most of a batch's cost, so it runs on the pool.
    struct Made {
        Account account;
        double now = 0;
        QSet<QString> knownBefore;
        // One per item, in the items' order; none for an item marked deleted or without a UID.
        QList<std::optional<MessageSummary>> summaries;
    };
    // What a batch is made with now; nothing when the account is gone.
    std::optional<Made> making() const;
    static std::optional<MessageSummary> summaryOf(const FetchItem &item, const Folder &folder, const Made &made,
                                                   const QSet<QString> &known);
    // Makes the summaries on the pool and waits for them, then takes them in.
    void ingest(const QList<FetchItem> &items, const Folder &folder, bool notify,
                const std::optional<QHash<quint32, InboxCategory>> &categories);
    void ingest(const QList<FetchItem> &items, Made made, const Folder &folder, bool notify,
                const std::optional<QHash<quint32, InboxCategory>> &categories);
    // The folder record's sync state after a pass (or a reset) of the folder.
    void recordSelection(const QString &rawPath, const Seen &seen, quint32 uidValidity);
    // Gmail's tabs for every message held of a Gmail inbox, at most once per refresh interval;
    // the user's own choice of tab always stays.
    QCoro::Task<void> refreshCategories(std::shared_ptr<IMAPClient> client, Folder folder);
    double monotonic() const;
    // Throws MailError::cancelled once stop() was called, so a pass ends at its next await.
    void checkStopped() const;

    static QCoro::Task<void> pollLoop(std::weak_ptr<SyncEngine> weak, std::shared_ptr<StopToken> stop);
    static QCoro::Task<void> idleLoop(std::weak_ptr<SyncEngine> weak, std::shared_ptr<StopToken> stop);
    static QCoro::Task<void> followUp(std::shared_ptr<SyncEngine> engine, QStringList folders, bool inboxOnly);
    static QCoro::Task<void> closeAll(QList<std::shared_ptr<IMAPClient>> clients, std::shared_ptr<int> closing);

    const QString m_accountID;
    MailStore &m_store;
    SecretSource m_secrets;

    std::shared_ptr<IMAPClient> m_client;
    std::shared_ptr<IMAPClient> m_actionClient; // opened by server actions; closed by stop()
    // Server actions, body downloads and appends of the account, one at a time in order of request
    // and shared with the engines that replace this one, so an undo never reaches the server before
    // the action it undoes.
    std::shared_ptr<AsyncLock> m_actionQueue;
    int m_actionsOpen = 0;
    // UIDVALIDITY of the folder when this engine stored a message there: (raw path, UID) -> value.
    QHash<std::pair<QString, quint32>, quint32> m_appendedIn;
    std::shared_ptr<IMAPClient> m_idleClient;
    // Made by the first slice of a prefetch run that needs it; closed when a run ends with nothing
    // queued. stop() leaves it to the run.
    std::shared_ptr<IMAPClient> m_prefetchClient;
    bool m_prefetching = false;
    QStringList m_prefetchNext;
    std::optional<QCoro::Task<void>> m_loop;
    std::optional<QCoro::Task<void>> m_idleLoop;
    std::shared_ptr<StopToken> m_loopStop;
    std::shared_ptr<StopToken> m_idleStop;
    // Thrown by stop(): a pass or IDLE cycle in flight ends at its next await.
    std::shared_ptr<StopToken> m_engineStop = std::make_shared<StopToken>();
    // Shared with closeAll, which may run on after the engine is gone.
    std::shared_ptr<int> m_closing = std::make_shared<int>(0);

    bool m_syncing = false;
    bool m_inboxAgain = false;
    // Message-IDs an undo moved back and the next look at the folder will find under new UIDs.
    QSet<QString> m_comingBack;
    // Folders of passes asked for with folders of their own while another ran: they come after it.
    std::optional<QStringList> m_foldersAgain;
    bool m_inboxOnly = false;
    bool m_firstSyncDone = false;
    bool m_needsSignIn = false;
    bool m_signInEnded = false;
    bool m_reconnectedThisSync = false;
    bool m_idleReady = false;
    int m_passesRun = 0;
    // Monotonic seconds (QElapsedTimer of the engine); `never` before the first listing.
    std::optional<double> m_lastFolderList;
    QHash<QString, Seen> m_lastSeen;
    // Folder raw path -> UIDs hidden while another client has them marked \Deleted.
    QHash<QString, QSet<quint32>> m_hidden;
    QHash<QString, double> m_lastFullFlags;
    QHash<QString, double> m_lastCategoryRefresh;
    QElapsedTimer m_clock;

    // ---- older mail ---------------------------------------------------------------------------
    // After a full pass: each role folder once per engine, newest missing messages first, on a
    // connection of the run's own.
    void startBackfill();
    // Holds the engine to its end; stop() ends it through `stop`, checked after every await.
    static QCoro::Task<void> backfillRun(std::shared_ptr<SyncEngine> engine, std::shared_ptr<StopToken> stop);
    // The number of messages handed to ingest; nothing when the folder's UIDVALIDITY is no longer
    // the store's.
    QCoro::Task<std::optional<int>> backfill(std::shared_ptr<IMAPClient> client, Folder folder,
                                             std::shared_ptr<StopToken> stop);
    QCoro::Task<void> olderMail(std::shared_ptr<IMAPClient> client, Folder folder, int count);
    // Gmail's tabs for a range of a Gmail inbox; nothing elsewhere or when Gmail gave no answer.
    QCoro::Task<std::optional<QHash<quint32, InboxCategory>>> categoriesFor(std::shared_ptr<IMAPClient> client,
                                                                            Folder folder, QString range);

    // A backfill batch on its way in: its items as they arrive, each run of them made into summaries on
    // the pool while the rest still comes, so the summaries are mostly made when the answer ends.
    struct Arriving {
        QList<quint32> uids;
        Made made;
        QList<FetchItem> items;
        qsizetype handedOn = 0;
        QList<QFuture<QList<std::optional<MessageSummary>>>> summaries;

        // Gives the items not yet handed on to the pool.
        void handOn(const Folder &folder);
    };
    // Sends the FETCH of `uids` and ends when its answer is in; items of messages the store already
    // holds are left out.
    QCoro::Task<void> fetchArriving(std::shared_ptr<IMAPClient> client, QList<quint32> uids, Folder folder,
                                    std::shared_ptr<Arriving> batch);

    // The running backfill's stop switch; empty once no run is left, a stopped one included.
    std::shared_ptr<StopToken> m_backfillStop;
    QSet<QString> m_backfilled;
    // ---- end of older mail --------------------------------------------------------------------
};
