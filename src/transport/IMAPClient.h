#pragma once

#include "AsyncLock.h"
#include "CommandPart.h"
#include "FetchItem.h"
#include "IMAPResponse.h"
#include "MailConnection.h"
#include "MailError.h"
#include "OAuthProvider.h"
#include "ServerConfig.h"
#include "Segment.h"
#include "SharedAttempt.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One IMAP4rev1 connection to one account's server (RFC 3501). Every command goes through run()
// (or pipeline()/idle()) under the command lock; callers that chain commands on one selection
// hold the operation lock around them.
class IMAPClient {
public:
    struct FolderStatus {
        qint64 exists = 0;
        quint32 uidValidity = 0;
        quint32 uidNext = 0;
        quint64 modSeq = 0;
        bool operator==(const FolderStatus &) const = default;
    };

    struct ListedFolder {
        QString raw;
        QString name;
        QString delimiter;
        QSet<QString> flags;
    };

    struct Selection {
        qint64 exists = 0;
        quint32 uidValidity = 0;
        quint32 uidNext = 0;
        quint64 modSeq = 0;
        bool operator==(const Selection &) const = default;
    };

    struct RunResult {
        QList<IMAPResponse> untagged;
        IMAPResponse tagged;
    };

    struct PipelineResult {
        bool ok = false;
        QList<IMAPResponse> untagged;
    };

    struct MessageFlags {
        quint32 uid = 0;
        QStringList flags;
        QStringList gmailLabels;
        // Read past a fault, or without its FLAGS: the message is there, its flags are unknown.
        bool doubtful = false;
        bool operator==(const MessageFlags &) const = default;
    };

    // Waits that are protocol choices, not user settings; tests shorten them.
    struct Timing {
        // An idle connection is probed with NOOP before reuse after this long.
        double probeAfter = 180;
        double probeTimeout = 12;
        double doneTimeout = 15;
        double keepAliveTimeout = 10;
        // A server that refuses IDLE at once is not asked again in a tight loop.
        double idleRefusalPause = 5;
    };

    // Servers refuse longer command lines; UID sets are split so each command stays below it.
    static constexpr qsizetype maxCommandOctets = 8000;

    // A session that is already signed in, as it announced itself.
    struct Session {
        std::shared_ptr<MailConnection> connection;
        QSet<QString> capabilities;
        bool utf8Enabled = false;
    };

    IMAPClient(ServerConfig config, QString username, QString secret, std::optional<OAuthProvider> oauthProvider);
    // A client that starts on `signedIn` instead of signing in itself: tests and benchmarks script
    // a server from the first command on. It signs in with the other arguments after a drop.
    IMAPClient(ServerConfig config, QString username, QString secret, std::optional<OAuthProvider> oauthProvider,
               Session signedIn);
    ~IMAPClient();
    IMAPClient(const IMAPClient &) = delete;
    IMAPClient &operator=(const IMAPClient &) = delete;

    bool isConnected() const { return bool(conn); }
    bool usesTLS() const { return conn && conn->isTLS; }
    bool isGmail() const { return capabilities_.contains(u"X-GM-EXT-1"_qs); }
    // True once ENABLE UTF8=ACCEPT succeeded (RFC 6855): names are UTF-8, not modified UTF-7.
    bool utf8Enabled() const { return utf8Enabled_; }
    qint64 selectedExists() const { return selectedExists_; }
    quint32 selectedUIDValidity() const { return selectedUIDValidity_; }
    // The text of the server's last continuation request, without its "+".
    const std::optional<QString> &lastChallenge() const { return lastChallenge_; }
    // How many commands this client has tagged.
    qint64 tagsIssued() const { return tagCounter; }
    const Timing &timing() const { return timing_; }
    void setTiming(const Timing &timing) { timing_ = timing; }
    bool commandBusy() const { return commandLock.busy(); }
    bool operationBusy() const { return operationLock.busy(); }

    // Holds the operation lock until the hold goes, also when an exception leaves the caller.
    QCoro::Task<AsyncLock::Hold> holdOperation();
    // The same lock as a bare pair for callers that cannot keep a hold object.
    QCoro::Task<void> beginOperation();
    void endOperation();

    // Connection and sign-in.
    QCoro::Task<void> connect();
    QCoro::Task<void> ensureConnected();
    QCoro::Task<void> disconnect();
    void drop();

    // The engine.
    QCoro::Task<RunResult> run(QList<CommandPart> parts, std::optional<QString> continuation = std::nullopt,
                               std::function<void(const IMAPResponse &)> onUntagged = {});
    QCoro::Task<RunResult> run(QString command);
    QCoro::Task<QList<IMAPResponse>> noop();
    static bool isDropped(const std::exception &error);
    static bool isDropped(std::exception_ptr error);
    // The server could not be reached or the connection went (isDropped, or a failed connect): what was
    // asked may be asked again once the network is back, unlike a refusal.
    static bool isUnreachable(std::exception_ptr error);

    // Folders, selection and status.
    QCoro::Task<QList<ListedFolder>> listFolders();
    QCoro::Task<Selection> select(QString name, bool readOnly = false, bool fresh = false);
    QCoro::Task<QList<PipelineResult>> pipeline(QStringList commands);
    // With `unselectFirst` the selected mailbox, if any, is left in the same round trip where the
    // server offers UNSELECT, so that its STATUS answer is current too.
    QCoro::Task<QHash<QString, FolderStatus>> statusAll(QStringList names, bool unselectFirst = false);
    static std::optional<FolderStatus> parseStatus(const QString &line);
    static std::optional<FolderStatus> statusFromTokens(const QList<IMAPValue> &tokens);

    // Fetching.
    QString summaryItems(int previewBytes) const;
    QCoro::Task<QList<FetchItem>> fetchLatest(qint64 count, int previewBytes);
    QCoro::Task<QList<FetchItem>> fetchSince(quint32 uid, int previewBytes);
    QCoro::Task<QList<FetchItem>> fetchUIDs(QList<quint32> uids, int previewBytes);
    // The same items handed to `onItem` one by one as they arrive, so the caller works on the first
    // while the server still sends the last.
    QCoro::Task<void> fetchUIDs(QList<quint32> uids, int previewBytes, std::function<void(FetchItem)> onItem);
    QCoro::Task<QList<MessageFlags>> fetchFlags(quint32 from, quint64 changedSince);
    QCoro::Task<std::optional<QByteArray>> fetchFull(quint32 uid);
    QCoro::Task<std::optional<QByteArray>> fetchFull(quint32 uid, QString folder);
    QCoro::Task<QHash<quint32, QByteArray>> fetchFull(QList<quint32> uids);
    // Throws damagedSearch() when the answer was read past a fault.
    QCoro::Task<QList<quint32>> searchUIDs(QString criteria);
    static MailError damagedSearch();

    // What RFC 4315's COPYUID tells of a COPY or MOVE: the destination's UIDVALIDITY and the UIDs
    // the messages got there.
    struct CopiedUIDs {
        quint32 uidValidity = 0;
        QList<quint32> uids;
        bool operator==(const CopiedUIDs &) const = default;
    };
    // The UIDs of a COPYUID code's text ("uidvalidity source-set destination-set"); nothing when it
    // is malformed or names more messages than `sent`.
    static std::optional<CopiedUIDs> copiedUIDs(const QString &codeText, qsizetype sent);

    // Changes. A move gives the new UIDs when the server named every one of them.
    QCoro::Task<std::optional<CopiedUIDs>> move(QList<quint32> uids, QString destination);
    QCoro::Task<void> deleteForever(QList<quint32> uids);
    QCoro::Task<void> store(QList<quint32> uids, QStringList flags, bool add);
    QCoro::Task<std::optional<quint32>> append(QString mailbox, QByteArray message, QStringList flags);
    static QString uidSet(QList<quint32> uids);
    // The same UIDs as sets of at most `maxOctets` characters each, runs kept whole.
    static QStringList uidSets(QList<quint32> uids, qsizetype maxOctets = maxCommandOctets - 200);

    // IDLE and keep-alive (RFC 2177).
    QCoro::Task<bool> idle(double seconds);
    QCoro::Task<void> keepAlive(double after);

    // Wire forms of values.
    static QString quoted(const QString &value);
    // A mailbox name as one argument: quoted, or a literal when it holds CR, LF or NUL, or 8-bit
    // text while UTF8=ACCEPT is not on. Nothing from the server or the user can split a command line.
    QList<CommandPart> mailboxArgument(const QString &name) const;

    // Sign-in explanations, shared with SMTP.
    static QString explainToken(const QString &reply, const std::optional<QString> &challenge, const QString &host,
                                const QString &user);
    static QString explainAuth(const QString &reply, const QString &host);

    // The XOAUTH2 initial client response (base64), shared with SMTP.
    static QByteArray xoauth2(const QString &user, const QString &token);

    // The bytes of one protocol line's text; throws MailError::protocolError for CR, LF or NUL,
    // which would end the line early and let the rest run as a command of its own.
    static QByteArray wireText(const QString &text);

private:
    // A response loop gives the event loop a turn after this long so a large FETCH stream does not
    // stall the interface for more than a frame.
    static constexpr qint64 parseSliceMilliseconds = 8;

    static void ensureAlive(const std::shared_ptr<bool> &alive);
    // One command on `c`, whose wire the caller holds (the command lock, or a connection not yet
    // published while it signs in).
    QCoro::Task<RunResult> exchange(std::shared_ptr<MailConnection> c, QList<CommandPart> parts,
                                    std::optional<QString> continuation = std::nullopt,
                                    std::function<void(const IMAPResponse &)> onUntagged = {});
    QCoro::Task<void> openConnection();
    QCoro::Task<void> refreshCapabilities(std::shared_ptr<MailConnection> c);
    void absorbCapabilities(const IMAPResponse &response);
    QCoro::Task<void> authenticate(std::shared_ptr<MailConnection> c);
    QCoro::Task<IMAPResponse> readResponse(std::shared_ptr<MailConnection> c);
    QCoro::Task<void> writeOrDrop(std::shared_ptr<MailConnection> c, QByteArray bytes);
    QCoro::Task<IMAPResponse> readOrDrop(std::shared_ptr<MailConnection> c);
    void absorbSelect(const QList<IMAPResponse> &responses);
    // No mailbox selected, none of its figures kept.
    void forgetSelection();
    void dropConnection(const std::shared_ptr<MailConnection> &c);
    // What every untagged answer tells the session: BYE ends it (throws), EXISTS counts the mailbox.
    void noteUntagged(const IMAPResponse &r, const std::shared_ptr<MailConnection> &c);
    // NOOP under a time-out of its own (the connection's usual one is back afterwards): whether it
    // was answered.
    QCoro::Task<bool> probe(std::shared_ptr<MailConnection> c, double timeout);
    static std::optional<FolderStatus> statusFromItems(const QHash<QString, QString> &items);
    QString nextTag();
    bool needsLiteral(const QString &value) const;
    QCoro::Task<bool> otherMessagesDeleted(QList<quint32> ours);
    QCoro::Task<void> flagAndExpunge(QList<quint32> uids, QStringList sets);
    static std::optional<QByteArray> pickMessage(const QList<IMAPResponse> &untagged, quint32 uid);

    ServerConfig config;
    QString username;
    QString secret;
    std::optional<OAuthProvider> provider;
    std::shared_ptr<MailConnection> conn;
    qint64 tagCounter = 0;
    QSet<QString> capabilities_;
    std::optional<QString> selected_;
    qint64 selectedExists_ = 0;
    quint32 selectedUIDValidity_ = 0;
    quint32 selectedUIDNext = 0;
    quint64 selectedModSeq = 0;
    std::optional<QString> lastChallenge_;
    double lastUsed;
    bool utf8Enabled_ = false;
    Timing timing_;

    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    AsyncLock commandLock;
    AsyncLock operationLock;
    AsyncLock::Hold operationHeld;
    std::shared_ptr<SharedAttempt> connecting;
    // The connection of the sign-in under way, not yet published in `conn`.
    std::shared_ptr<MailConnection> signingIn;

public:
    // Read-only views for callers that follow the session; only the client changes them.
    const QSet<QString> &capabilities = capabilities_;
    const std::optional<QString> &selected = selected_;
    const std::optional<OAuthProvider> &oauthProvider = provider;
};
