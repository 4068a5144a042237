/*
 * Keeps the app's data on disk under one root folder: the state file, each account's folder and
 * message lists, downloaded bodies and raw messages, queued outgoing messages, and copies of
 * unreadable state. Most writes go through the write queue as whole-file replacements, made via a
 * scratch file and a rename. m_content remembers the bytes last known on disk for each path so
 * unchanged files are not rewritten, and a failed write forgets that entry so the next save tries
 * again. Reads are strict first and fall back to TolerantDecoder salvage. The constructor removes
 * scratch files left by interrupted writes, and the destructor drains the queue.
 */
#include "Persistence.h"

#include "Graphemes.h"
#include "JsonCodec.h"
#include "PrivateFiles.h"
#include "StoreLog.h"
#include "StringPool.h"
#include "TestModes.h"
#include "TolerantDecoder.h"
#include "UnicodeText.h"
#include "Uuid.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// migratedRoot renames the earlier folder to the current one, and currentAttachment rewrites
// attachment paths that still point into the earlier one.
const QString productFolder = u"Wrenfield"_qs;
const QString earlierProductFolder = u"Ferncote"_qs;

// More unreadable copies only fill the folder; the newest five are enough to recover by hand.
constexpr qsizetype maxBackups = 5;
// isSafeAccountID caps ids at this length, because each id becomes a folder name under Mail.
constexpr qsizetype maxAccountIDLength = 64;
// The attachment name limits: characters for the list, bytes for the file system's 255-byte
// names, with room left for a " 999" counter.
constexpr qsizetype maxNameCharacters = 120;
// Measured in fileName's fitted against the UTF-8 of base, counter and extension together.
constexpr qsizetype maxNameBytes = 200;
// A longer "extension" is no file type, just a dotted name.
constexpr qsizetype maxExtensionBytes = 32;
// Appended to a target path for its in-progress copy. removeScratchFiles matches it with the
// "*.writing" pattern, so the two must change together.
constexpr char scratchSuffix[] = ".writing";

// The embedding, override and isolate controls: in a file name they make "invoice", U+202E, "fdp.exe"
// show as "invoiceexe.pdf".
bool isBidiControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void removeScratchFiles(const QString &folder)
{
    // QDir::Hidden lists hidden files too, so the scratch copy of a dot-named file is also found.
    QDir dir(folder);
    for (const QString &name : dir.entryList({u"*.writing"_qs}, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

bool isOurFreshDirectory(const QByteArray &path)
{
    // lstat, not stat, so a symbolic link placed at the path is not followed and never counts as
    // our folder.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    // Only a real directory owned by the current user qualifies; anything else is left untouched.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

QString makePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Created with mode 0700, so the folder is owner-only from the moment it exists rather than
    // narrowed later.
    if (::mkdir(native.constData(), 0700) == 0)
        return path;
    if (errno == EEXIST && isOurFreshDirectory(native)) {
        // A folder left by an earlier process with the same id: start it over, privately.
        QDir(path).removeRecursively();
        if (::mkdir(native.constData(), 0700) == 0)
            return path;
    }
    // An empty result makes makeTestRoot fall back to mkdtemp.
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unopenable file reads as empty bytes rather than as an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Strict and element by element first, one small reused document at a time: a document of the whole
// file costs more than the records made from it. A file with an unusable record is read again whole,
// for the tolerant decoder's salvage.
template <typename T>
QList<T> decodeList(const QByteArray &bytes)
{
    QList<T> strict;
    QString problem;
    // A false from the callback ends the strict pass. Unless forEachElement reports success, the
    // partly filled list is thrown away.
    const bool read = JsonCodec::forEachElement(bytes, nullptr, [&](const rapidjson::Value &element, qsizetype) {
        T value{};
        if (!JsonCodec::read(element, value, problem))
            return false;
        strict.append(std::move(value));
        return true;
    });
    if (read)
        return strict;
    // Bytes that do not parse as JSON at all give an empty list; only parseable JSON reaches the
    // salvage.
    rapidjson::Document document;
    if (!JsonCodec::parse(bytes, document))
        return {};
    return TolerantDecoder::list<T>(&document);
}

// A file's bytes mapped read-only and faulted in at once: a summaries file of tens of megabytes is parsed
// from the page cache instead of being copied into fresh pages first.
class MappedFile {
public:
    explicit MappedFile(const QString &path)
    {
        // O_CLOEXEC keeps the descriptor out of child processes. The mapping stays valid after the
        // descriptor is closed, so the descriptor is closed right after mmap.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        // Only a non-empty regular file is mapped, since mmap rejects length 0. An empty,
        // unopenable or unmappable file leaves bytes() empty.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            // A private, read-only mapping, so nothing is ever written back to the file.
            void *mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                m_data = static_cast<const char *>(mapped);
                m_size = qsizetype(info.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        // m_data stays null unless mmap succeeded, so only a real mapping is unmapped.
        if (m_data)
            ::munmap(const_cast<char *>(m_data), size_t(m_size));
    }
    // Not copyable: two copies would unmap the same pages twice.
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // Points into the mapping, so the view dangles once the MappedFile is destroyed.
    QByteArrayView bytes() const { return QByteArrayView(m_data, m_size); }

private:
    const char *m_data = nullptr;
    qsizetype m_size = 0;
};

Account placeholderAccount()
{
    // Factory handed to the tolerant account list in decodeState. An account built from it whose
    // email stays empty is dropped there.
    Account account;
    account.id = Uuid::make();
    account.provider = ProviderKind::imap;
    account.imap = ServerConfig{QString(), 993, Security::tls};
    account.smtp = ServerConfig{QString(), 465, Security::tls};
    account.auth = AuthKind::password;
    account.isDemo = false;
    account.inAllInboxes = true;
    account.colorIndex = 0;
    account.createdAt = Timestamp::now();
    return account;
}

} // namespace

// ---- root -------------------------------------------------------------------------------------

QString Persistence::defaultRoot()
{
    // A function-local static, initialised on the first call only, so every later call returns the
    // same path.
    static const QString root = [] {
        // Test modes and the iconset run get a throwaway per-process folder instead of the user's
        // data location.
        if (TestModes::any() || TestModes::hasArgument(u"--make-iconset"))
            return makeTestRoot();
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return migratedRoot(data);
    }();
    return root;
}

QString Persistence::migratedRoot(const QString &appSupport)
{
    const QString current = QDir(appSupport).filePath(productFolder);
    const QString earlier = QDir(appSupport).filePath(earlierProductFolder);
    // Nothing to migrate when the current folder already exists or there is no earlier one; in
    // both cases the current path is used.
    if (QFileInfo::exists(current) || !QFileInfo::exists(earlier))
        return current;
    const int renamed = std::rename(QFile::encodeName(earlier).constData(), QFile::encodeName(current).constData());
    // Saved at once, before QFileInfo::exists can overwrite errno.
    const int error = errno;
    // A failed rename still counts as done if the current folder exists now.
    if (renamed == 0 || QFileInfo::exists(current))
        return current;
    qCWarning(lcStore, "%s: could not rename the existing mail directory: %s", "Wrenfield",
              qUtf8Printable(QString::fromLocal8Bit(std::strerror(error))));
    // When the folder cannot be renamed, the earlier folder stays in use rather than starting from
    // an empty one.
    return earlier;
}

QString Persistence::makeTestRoot()
{
    const QString base = QDir::tempPath();
    // Named by process id, so test runs in separate processes do not share a folder.
    const QString wanted = QDir(base).filePath(u"Wrenfield-%1"_qs.arg(QCoreApplication::applicationPid()));
    QString made = makePrivateDirectory(wanted);
    if (!made.isEmpty())
        return made;
    // Not ours: never write into it. mkdtemp makes a fresh 0700 folder no one else can have named.
    qCWarning(lcStore, "%s: %s exists and is not ours; using a fresh folder", "Wrenfield", qUtf8Printable(wanted));
    // mkdtemp replaces the six X characters in place, so afterwards pattern holds the new path.
    QByteArray pattern = QFile::encodeName(wanted) + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    // qFatal ends the process, so this function never returns an empty root.
    qFatal("Wrenfield: no private temporary folder for the test mode");
}

Persistence::Persistence(const QString &root, QObject *parent)
    : QObject(parent), m_root(QDir::cleanPath(root)), m_queue(std::make_unique<WriteQueue>())
{
    // Owner-only, and narrowed again over folders an earlier version made readable by all: whatever
    // mode the files inside had, no other user reaches them.
    for (const QString &folder : {m_root, m_root + u"/Mail"_qs, m_root + u"/Bodies"_qs, m_root + u"/Attachments"_qs})
        PrivateFiles::makeFolder(folder);
    // Writes cut short by a crash or a kill.
    removeScratchFiles(m_root);
    removeScratchFiles(m_root + u"/Bodies"_qs);
    const QString mail = m_root + u"/Mail"_qs;
    // Only the root, Bodies and each account folder under Mail are scanned for scratch files.
    for (const QString &account : QDir(mail).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        removeScratchFiles(mail + u'/' + account);
}

Persistence::~Persistence()
{
    // Queued tasks capture this, so the queue is run out before the members they use are
    // destroyed.
    m_queue->drain();
}

bool Persistence::isSafeAccountID(QStringView id)
{
    if (id.isEmpty() || id.size() > maxAccountIDLength)
        return false;
    // Only ASCII letters, digits and '-' pass, so an id can never hold '/' or '.' and always names
    // a single folder directly under Mail. For example, "../x" fails at its first '.'.
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
    });
}

std::optional<QString> Persistence::accountDir(const QString &accountID) const
{
    if (!isSafeAccountID(accountID))
        return std::nullopt;
    const QString path = m_root + u"/Mail/"_qs + accountID;
    // Creates the folder as a side effect, so even the const load methods make an account's folder
    // when they read it.
    PrivateFiles::makeFolder(path);
    return path;
}

void Persistence::removeAccountData(const QString &accountID)
{
    if (!isSafeAccountID(accountID))
        return;
    // Behind the writes already queued, so none of them brings a file of the account back.
    const QString path = m_root + u"/Mail/"_qs + accountID;
    {
        const std::lock_guard lock(m_contentLock);
        // Forgets the known contents of the account's files, so a later save of the same bytes is
        // written rather than skipped as unchanged. The '/' after the path keeps account "ab" from
        // matching "abc".
        m_content.removeIf([&](const auto &entry) { return entry.key().startsWith(path + u'/'); });
    }
    m_queue->submit([path] { QDir(path).removeRecursively(); });
}

bool Persistence::writeFile(const QString &path, const QByteArray &bytes)
{
    // Written beside the target and renamed over it: a reader, or a start after a crash, sees the
    // old file or the new one. One fixed scratch name per file, so a killed write leaves at most one
    // stray file, which the next write reuses and the next start removes.
    const QString scratch = path + QLatin1StringView(scratchSuffix);
    QFile file(scratch);
    bool ok = PrivateFiles::open(file, QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok)
        ok = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    // errno is captured before anything else can change it. The message prefers Qt's error string
    // unless there is none or it says "Unknown error".
    const int code = errno;
    QString error = file.error() != QFileDevice::NoError && file.errorString() != u"Unknown error"
        ? file.errorString()
        : QString::fromLocal8Bit(std::strerror(code));
    file.close();
    // The rename happens only after the copy is durable; on POSIX a rename replaces the target in
    // one step.
    if (ok && std::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok)
        return true;
    // Every failure removes the scratch copy instead of leaving it for the next start.
    QFile::remove(scratch);

    int failures = 0;
    bool first = false;
    {
        std::lock_guard guard(m_failureLock);
        // m_failures counts every failure for the writeFailed signal. The log warns only the first
        // time each path fails, so a path that keeps failing does not flood it.
        failures = ++m_failures;
        if (!m_loggedFailures.contains(path)) {
            m_loggedFailures.insert(path);
            first = true;
        }
    }
    if (first)
        qCWarning(lcStore, "%s: could not write %s: %s", "Wrenfield", qUtf8Printable(QDir(m_root).relativeFilePath(path)),
                  qUtf8Printable(error));
    // failures is the running total since construction; the third failed write of any path reports
    // 3.
    emit writeFailed(path, error, failures);
    return false;
}

void Persistence::flush()
{
    m_queue->drain();
}

// ---- state file ---------------------------------------------------------------------------------

std::optional<QByteArray> Persistence::encodeState(const SavedState &state)
{
    // Nullopt when encoding fails; callers then write nothing and the file on disk stays as it
    // was.
    return JsonCodec::encode(state);
}

void Persistence::saveState(const SavedState &state)
{
    std::optional<QByteArray> bytes = encodeState(state);
    if (!bytes)
        return;
    // Queued, or skipped when the bytes equal the last known content of the file.
    writeIfChanged(m_root + u"/state.json"_qs, std::move(*bytes));
}

void Persistence::knowContent(const QString &path, const QByteArray &bytes) const
{
    const std::lock_guard lock(m_contentLock);
    // Records bytes as what is on disk at path. It is callable from the const load methods, hence
    // the lock.
    m_content.insert(path, bytes);
}

void Persistence::writeIfChanged(const QString &path, QByteArray bytes)
{
    {
        const std::lock_guard lock(m_contentLock);
        const auto known = m_content.constFind(path);
        // Unchanged since the last write or load, so nothing is queued.
        if (known != m_content.cend() && *known == bytes)
            return;
        // Recorded before the write runs, so an identical save arriving in between is skipped too.
        // writeKnown removes the entry again if the write fails.
        m_content.insert(path, bytes);
    }
    m_queue->submit([this, path, bytes = std::move(bytes)] { writeKnown(path, bytes); });
}

bool Persistence::writeKnown(const QString &path, const QByteArray &bytes)
{
    if (writeFile(path, bytes))
        return true;
    const std::lock_guard lock(m_contentLock);
    // A failed write forgets the path, so the next writeIfChanged with the same bytes is not taken
    // as unchanged and retries.
    m_content.remove(path);
    return false;
}

QFuture<bool> Persistence::saveStateDurably(const SavedState &state)
{
    // Shared into the queued task, which outlives this call and finishes the future.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    std::optional<QByteArray> bytes = encodeState(state);
    if (!bytes) {
        // Encoding failed, so the future is returned already finished with false.
        promise->addResult(false);
        promise->finish();
        return future;
    }
    const QString path = m_root + u"/state.json"_qs;
    // Marked as known before queuing, so a saveState of the same bytes made meanwhile is skipped;
    // the queue keeps the writes in order.
    knowContent(path, *bytes);
    m_queue->submit([this, path, bytes = std::move(*bytes), promise] {
        bool ok = writeKnown(path, bytes);
        // The rename lives in the folder's entry; without this a power cut may bring the old file back.
        if (ok) {
            const int folder = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY);
            // A failed open or fsync of the folder reports false even though the file itself was
            // written.
            ok = folder >= 0 && ::fsync(folder) == 0;
            if (folder >= 0)
                ::close(folder);
        }
        promise->addResult(ok);
        promise->finish();
    });
    return future;
}

QString Persistence::outgoingPath(const QString &id) const
{
    // The hashed id gives a fixed-length file name, whatever characters the id holds.
    return m_root + u"/Outbox/"_qs + key(id) + u".json"_qs;
}

bool Persistence::keepOutgoing(const OutgoingMessage &message)
{
    const std::optional<QByteArray> bytes = JsonCodec::encode(message);
    const QString folder = m_root + u"/Outbox"_qs;
    // Written directly on the caller's thread, not through the queue, so it does not wait behind
    // earlier writes.
    if (!bytes || !PrivateFiles::makeFolder(folder) || !writeFile(outgoingPath(message.id), *bytes))
        return false;
    // The rename lives in the folder's entry; without this a power cut may take the file away again.
    const int entry = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = entry >= 0 && ::fsync(entry) == 0;
    if (entry >= 0)
        ::close(entry);
    // True only when both the file's data and its directory entry were synced.
    return synced;
}

void Persistence::forgetOutgoing(const QString &id)
{
    // Queued, so the removal runs only after every write submitted before it.
    m_queue->submit([path = outgoingPath(id)] { QFile::remove(path); });
}

QList<OutgoingMessage> Persistence::keptOutgoing() const
{
    QList<OutgoingMessage> kept;
    const QDir folder(m_root + u"/Outbox"_qs);
    // Sorted by file name, which is the hashed key, so the order bears no relation to when the
    // messages were queued.
    for (const QString &name : folder.entryList({u"*.json"_qs}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString error;
        // An unreadable file is logged and skipped, so the other messages still load.
        if (std::optional<OutgoingMessage> message = JsonCodec::decode<OutgoingMessage>(file.readAll(), &error))
            kept.append(std::move(*message));
        else
            qCWarning(lcStore, "%s: could not read the queued message Outbox/%s: %s", "Wrenfield", qUtf8Printable(name),
                      qUtf8Printable(error));
    }
    return kept;
}

std::optional<SavedState> Persistence::decodeState(const QByteArray &bytes, bool *salvaged)
{
    if (salvaged)
        *salvaged = false;
    rapidjson::Document document;
    const bool parsed = JsonCodec::parse(bytes, document);
    if (parsed) {
        // Strict decoding comes first; salvage runs only when the JSON parsed but did not fit
        // SavedState exactly.
        if (std::optional<SavedState> strict = SavedState::fromJson(document))
            return strict;
    }
    // Not JSON, or not an object, leaves nothing to salvage, and *salvaged stays false.
    if (!parsed || !document.IsObject())
        return std::nullopt;
    if (salvaged)
        *salvaged = true;

    using namespace TolerantDecoder;
    SavedState state;
    // Each section is repaired on its own, so a damaged section loses only its own entries.
    state.settings = repair<AppSettings>(member(document, "settings"), AppSettings());
    state.accounts = list<Account>(member(document, "accounts"), std::function<Account()>(placeholderAccount));
    // An account whose email came out empty is dropped.
    state.accounts.removeIf([](const Account &account) { return account.email.isEmpty(); });
    state.labels = list<MailLabel>(member(document, "labels"));
    state.smartFolders = list<SmartFolder>(member(document, "smartFolders"));
    state.workspaces = list<Workspace>(member(document, "workspaces"));
    state.vips = list<QString>(member(document, "vips"));
    state.templates = list<Template>(member(document, "templates"));
    state.signatures = list<Signature>(member(document, "signatures"));
    state.notes = list<Note>(member(document, "notes"));
    state.activity = list<ActivityItem>(member(document, "activity"));
    state.outgoing = list<OutgoingMessage>(member(document, "outgoing"));
    state.knownSenders = list<QString>(member(document, "knownSenders"));
    state.collapsedSections = list<QString>(member(document, "collapsedSections"));
    state.localMeta = map<LocalMeta>(member(document, "localMeta"));
    // pendingActions is assigned only when salvage found some, so an empty result keeps the
    // SavedState default.
    if (const QList<PendingAction> pending = list<PendingAction>(member(document, "pendingActions")); !pending.isEmpty())
        state.pendingActions = pending;
    return state;
}

std::optional<SavedState> Persistence::loadState()
{
    QFile file(m_root + u"/state.json"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error partway through returns nullopt without making a copy, unlike bytes that do not
    // decode.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    bool salvaged = false;
    std::optional<SavedState> state = decodeState(bytes, &salvaged);
    // A file that was salvaged or could not be decoded is copied aside before anything overwrites
    // it. Only a strictly read file becomes known content, so the first save after a salvage
    // always rewrites it.
    if (!state || salvaged)
        backup(bytes, u"state"_qs);
    else
        knowContent(file.fileName(), bytes);
    if (!state) {
        qCWarning(lcStore, "%s: state.json couldn't be read; a copy was kept and the app starts fresh.", "Wrenfield");
        return std::nullopt;
    }
    // Attachments of queued messages may still point into the earlier product folder; their paths
    // are moved under the current root.
    for (OutgoingMessage &message : state->outgoing) {
        for (Attachment &attachment : message.attachments)
            attachment = currentAttachment(std::move(attachment));
    }
    return state;
}

void Persistence::backup(const QByteArray &bytes, const QString &name)
{
    QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    // The ISO stamp sorts as text in time order, so sort() below puts the oldest copies first.
    stamp.replace(u':', u'-');
    const QString prefix = name + u".unreadable-"_qs;
    writeFile(m_root + u'/' + prefix + stamp + u".json"_qs, bytes);

    QStringList copies = QDir(m_root).entryList(QDir::Files | QDir::Hidden);
    // Keeps only the copies for this name, those starting with "state.unreadable-" for the state
    // file.
    copies.removeIf([&](const QString &file) { return !file.startsWith(prefix); });
    copies.sort();
    // Removes from the front until five remain: with seven copies, i takes 0 and 1 and the two
    // oldest go.
    for (qsizetype i = 0; i + maxBackups < copies.size(); ++i)
        QFile::remove(m_root + u'/' + copies[i]);
}

Attachment Persistence::currentAttachment(Attachment attachment) const
{
    const QFileInfo root(m_root);
    // Rewrites a path only when the root is the current product folder and the attachment has a
    // local path.
    if (root.fileName() != productFolder || !attachment.localPath)
        return attachment;
    const QString prefix = QDir(root.absolutePath()).filePath(earlierProductFolder) + u'/';
    // For example, <parent>/<earlierProductFolder>/Attachments/k/a.pdf becomes
    // <root>/Attachments/k/a.pdf.
    if (attachment.localPath->startsWith(prefix))
        attachment.localPath = m_root + u'/' + attachment.localPath->mid(prefix.size());
    return attachment;
}

// ---- per-account lists --------------------------------------------------------------------------

void Persistence::saveFolders(const QList<Folder> &folders, const QString &accountID)
{
    std::optional<QByteArray> bytes = JsonCodec::encode(folders);
    if (!bytes)
        return;
    // An unsafe account id writes nothing.
    const std::optional<QString> dir = accountDir(accountID);
    if (!dir)
        return;
    writeIfChanged(*dir + u"/folders.json"_qs, std::move(*bytes));
}

void Persistence::saveMessages(const QList<MessageSummary> &messages, const QString &accountID)
{
    const std::optional<QString> dir = accountDir(accountID);
    if (!dir)
        return;
    const QString path = *dir + u"/messages.json"_qs;
    // The list is copied into the task and encoded on the queue. m_content is neither checked nor
    // updated, so every call writes.
    m_queue->submit([this, path, messages] {
        if (std::optional<QByteArray> bytes = JsonCodec::encode(messages))
            writeFile(path, *bytes);
    });
}

void Persistence::saveAccounts(const MessageTable &snapshot, const QList<QString> &changed,
                               const QList<std::pair<QString, QList<Folder>>> &folders)
{
    struct FolderFile {
        QString accountID;
        QString path;
        QByteArray bytes;
    };
    QList<FolderFile> lists;
    {
        // One lock is held across the loop, so each folder file's comparison and insert happen
        // together.
        const std::lock_guard lock(m_contentLock);
        for (const auto &[accountID, list] : folders) {
            const std::optional<QString> dir = accountDir(accountID);
            std::optional<QByteArray> bytes = JsonCodec::encode(list);
            if (!dir || !bytes)
                continue;
            const QString path = *dir + u"/folders.json"_qs;
            const auto known = m_content.constFind(path);
            // A folder list equal to the known content is skipped, as in writeIfChanged.
            if (known != m_content.cend() && *known == *bytes)
                continue;
            m_content.insert(path, *bytes);
            lists.append({accountID, path, std::move(*bytes)});
        }
    }
    QList<QString> targets;
    {
        // An account whose records could not be written is written again, whether it changed or not.
        const std::lock_guard lock(m_failureLock);
        // m_messagesOwed holds accounts whose messages file last failed, and every save retries
        // them. The contains check keeps an owed account that also changed from being listed
        // twice.
        for (const QString &accountID : changed)
            if (accountDir(accountID) && !m_messagesOwed.contains(accountID))
                targets.append(accountID);
        for (const QString &accountID : std::as_const(m_messagesOwed))
            if (accountDir(accountID))
                targets.append(accountID);
    }
    if (targets.isEmpty() && lists.isEmpty())
        return;
    // The task takes its own copy of the table and writes from it while the main thread goes on
    // changing its own.
    m_queue->submit([this, snapshot = MessageTable(snapshot), targets, lists]() mutable {
        for (const QString &accountID : std::as_const(targets)) {
            const bool written = writeMessages(snapshot, accountID);
            const std::lock_guard lock(m_failureLock);
            // Success clears the debt and failure records it, so the next saveAccounts tries again
            // even for an account that did not change.
            if (written)
                m_messagesOwed.remove(accountID);
            else
                m_messagesOwed.insert(accountID);
        }
        // While the table is shared, each bucket the main thread changes is copied first.
        snapshot = {};
        for (const FolderFile &list : std::as_const(lists)) {
            bool owed = false;
            {
                const std::lock_guard lock(m_failureLock);
                owed = m_messagesOwed.contains(list.accountID);
            }
            // A folder list is written only when its account's records are not owed, so
            // folders.json never runs ahead of messages.json.
            if (!owed) {
                writeKnown(list.path, list.bytes);
                continue;
            }
            // Left for a save that has written the records first.
            const std::lock_guard lock(m_contentLock);
            // Forgotten again, so the next saveAccounts sees the folder list as changed and writes
            // it.
            m_content.remove(list.path);
        }
    });
}

bool Persistence::writeMessages(const MessageTable &messages, const QString &accountID)
{
    const std::optional<QString> dir = accountDir(accountID);
    if (!dir)
        return false;
    // Streams each matching record straight into one array, with no intermediate list for the
    // account.
    JsonWriter writer;
    writer.startArray();
    for (const MessageSummary &message : messages) {
        if (message.accountID == accountID)
            message.toJson(writer);
    }
    writer.endArray();
    // False on an encoding error or a failed write; saveAccounts then keeps the account owed.
    return writer.ok() && writeFile(*dir + u"/messages.json"_qs, writer.takeBytes());
}

QList<Folder> Persistence::loadFolders(const QString &accountID) const
{
    const std::optional<QString> dir = accountDir(accountID);
    if (!dir)
        return {};
    const QString path = *dir + u"/folders.json"_qs;
    const QByteArray bytes = readAll(path);
    // Remembered, so a later save that produces exactly these bytes is skipped.
    knowContent(path, bytes);
    return decodeList<Folder>(bytes);
}

QList<MessageSummary> Persistence::loadMessages(const QString &accountID) const
{
    const std::optional<QString> dir = accountDir(accountID);
    if (!dir)
        return {};
    const MappedFile file(*dir + u"/messages.json"_qs);
    QList<MessageSummary> messages;
    // Each record gives up its repeated values as soon as it is read, so their first copies are freed while
    // the next records take their places.
    StringPool pool;
    // The fast path decodes straight from the mapped bytes and runs pool.share on each record as
    // it is read.
    if (JsonCodec::decodeRecords(file.bytes(), messages, [&pool](MessageSummary &message) { pool.share(message); }))
        return messages;
    // A file the direct reader refuses is read as before, for the salvage of what it still holds.
    messages = decodeList<MessageSummary>(QByteArray::fromRawData(file.bytes().data(), file.bytes().size()));
    for (MessageSummary &message : messages)
        pool.share(message);
    return messages;
}

// ---- bodies ---------------------------------------------------------------------------------------

QString Persistence::key(const QString &id)
{
    // The first 16 bytes of the SHA-256 of the UTF-8 id, hex-encoded: always 32 lowercase hex
    // characters.
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).left(16).toHex());
}

QString Persistence::bodyPath(const QString &id, const char *suffix) const
{
    return m_root + u"/Bodies/"_qs + key(id) + QLatin1StringView(suffix);
}

void Persistence::saveBody(const MessageBody &body, const QString &id)
{
    const QString path = bodyPath(id, ".json");
    // Encoded on the queue; a body that fails to encode is not written.
    m_queue->submit([this, path, body] {
        if (std::optional<QByteArray> bytes = JsonCodec::encode(body))
            writeFile(path, *bytes);
    });
}

void Persistence::saveRaw(const QByteArray &raw, const QString &id)
{
    const QString path = bodyPath(id, ".eml");
    m_queue->submit([this, path, raw] { writeFile(path, raw); });
}

std::optional<MessageBody> Persistence::loadBody(const QString &id) const
{
    QFile file(bodyPath(id, ".json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An undecodable body file reads as absent, like a missing one.
    std::optional<MessageBody> body = JsonCodec::decode<MessageBody>(file.readAll());
    if (!body)
        return std::nullopt;
    for (Attachment &attachment : body->attachments)
        attachment = currentAttachment(std::move(attachment));
    return body;
}

std::optional<QByteArray> Persistence::loadRaw(const QString &id) const
{
    QFile file(bodyPath(id, ".eml"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read error returns nullopt rather than partial bytes.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool Persistence::hasBody(const QString &id) const
{
    // Checks existence only; the file is neither read nor validated.
    return QFileInfo::exists(bodyPath(id, ".json"));
}

bool Persistence::hasRaw(const QString &id) const
{
    return QFileInfo::exists(bodyPath(id, ".eml"));
}

void Persistence::removeDownloads(const QList<QString> &ids)
{
    if (ids.isEmpty())
        return;
    QStringList keys;
    keys.reserve(ids.size());
    // Keys are worked out now and the root is copied, so the queued task does not use this.
    for (const QString &id : ids)
        keys.append(key(id));
    const QString root = m_root;
    m_queue->submit([root, keys] {
        for (const QString &each : keys) {
            QFile::remove(root + u"/Bodies/"_qs + each + u".json"_qs);
            QFile::remove(root + u"/Bodies/"_qs + each + u".eml"_qs);
            // Each message's attachments live in a folder of their own, named by the key and
            // removed with everything in it.
            QDir(root + u"/Attachments/"_qs + each).removeRecursively();
        }
    });
}

// ---- attachment names ---------------------------------------------------------------------------

QString Persistence::fileName(const QString &proposed, const QSet<QString> &taken)
{
    QString name;
    name.reserve(proposed.size());
    // Walks code points rather than UTF-16 units, so a character outside the BMP is kept or
    // dropped whole.
    for (char32_t c : proposed.toUcs4()) {
        // Control characters, DEL and bidi controls are dropped.
        if (c <= 31 || c == 0x7F || isBidiControl(c))
            continue;
        // '/' and ':' become '-'.
        if (c == U'/' || c == U':')
            c = U'-';
        name.append(QString::fromUcs4(&c, 1));
    }
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto spaceAt = [&](qsizetype i) { return UnicodeText::isHorizontalSpace(name.at(i).unicode()); };
    while (start < end && spaceAt(start))
        ++start;
    while (end > start && spaceAt(end - 1))
        --end;
    name = name.mid(start, end - start);
    // Leading dots are removed so the name cannot be hidden, "." or ".."; "..report" becomes
    // "report".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // Nothing is left, say from "..." or only control characters, so the fixed name is used.
    if (name.isEmpty())
        name = u"Attachment"_qs;

    QString stem = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Needs a dot after the first character with something after it: "report." has no extension.
    if (dot > 0 && dot + 1 < name.size()) {
        const QString candidate = name.mid(dot + 1);
        // With more than 32 bytes after the dot, the whole name stays the stem.
        if (candidate.toUtf8().size() <= maxExtensionBytes) {
            extension = candidate;
            stem = name.left(dot);
        }
    }

    const qsizetype extensionCharacters = Graphemes::count(extension);
    // Keeps the name at most 120 graphemes including the extension; a 4-grapheme extension leaves
    // 116 for the base. At least one grapheme of the stem survives even when the extension alone
    // is 120 or longer.
    const QString base = Graphemes::prefix(stem, std::max<qsizetype>(maxNameCharacters - extensionCharacters, 1));
    const QString dottedExtension = extension.isEmpty() ? QString() : u'.' + extension;

    // Cuts the base on character boundaries until base, counter and extension fit the byte limit.
    const auto fitted = [&](const QString &counter) {
        // room is the bytes left for the base. Counter " 2" with ".pdf" takes 6 bytes, leaving
        // 194.
        const qsizetype room = maxNameBytes - (counter + dottedExtension).toUtf8().size();
        if (base.toUtf8().size() <= room)
            return base + counter + dottedExtension;
        const QList<qsizetype> bounds = Graphemes::boundaries(base);
        qsizetype used = 0;
        qsizetype cut = 0;
        // Adds whole graphemes while they fit, so the cut falls on a character boundary.
        for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
            const qsizetype bytes = QStringView(base).mid(bounds[i], bounds[i + 1] - bounds[i]).toUtf8().size();
            if (used + bytes > room)
                break;
            used += bytes;
            cut = bounds[i + 1];
        }
        if (cut == 0) {
            // One character can be longer than the room on its own (a letter under hundreds of
            // combining marks): keep as many of its code points as fit rather than breach the limit.
            const qsizetype firstEnd = bounds.value(1, base.size());
            while (cut < firstEnd) {
                // A surrogate pair is taken as one code point, so the cut never splits it.
                const qsizetype units = base.at(cut).isHighSurrogate() && cut + 1 < firstEnd ? 2 : 1;
                used += QStringView(base).mid(cut, units).toUtf8().size();
                if (used > room)
                    break;
                cut += units;
            }
        }
        // Counter and extension are never shortened; only the base is.
        return base.left(cut) + counter + dottedExtension;
    };

    QString candidate = fitted(QString());
    // The lowercased candidate is compared, so taken is expected to hold lowercased names. With
    // "a.pdf" taken, "A.pdf" becomes "A 2.pdf", then "A 3.pdf", each refitted to the byte limit.
    for (int n = 2; taken.contains(UnicodeText::lowercased(candidate)); ++n)
        candidate = fitted(u' ' + QString::number(n));
    return candidate;
}
