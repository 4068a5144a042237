/*
 * Checks how Persistence reads, salvages, backs up and writes the state file, each test in its own
 * temporary directory. Most inputs are the fixture state encoded and then changed through a
 * rapidjson edit. Each load is then checked for what loadState returns, how many copies it sets
 * aside, and how many warnings in the "wrenfield" category it logged. init installs a counting
 * message handler that passes every message on to the one before it, and cleanup puts the old one
 * back. Both share the file-scope counter and handler pointer. Further tests cover key order,
 * localMeta, 64-bit modSeq values in the folders file and a save-then-load round trip.
 */
#include "JsonCodec.h"
#include "Persistence.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <rapidjson/writer.h>

#include <functional>

// The state file: strict reading first; a file that does not decode as a whole is copied aside and
// salvaged key by key; only a file that is no JSON object at all starts fresh.
class tst_StateFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadState_data();
    void loadState();
    void missingFileIsNoStateAndNoCopy();
    void atMostFiveBackupsKeepTheNewest();
    void keysInFieldOrder();
    void localMetaAbsentOrEmpty();
    void modSeqRoundTripsExactly();
    void saveAndLoadRoundTrip();

private:
    QString statePath() const { return m_dir->path() + u"/state.json"_qs; }
    // Counts only regular files matching the backup pattern, so the state file itself is never
    // counted.
    int backups() const;

    // Replaced in every init, so each run starts in an empty directory; dropping the old
    // QTemporaryDir removes the previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Reset in init, so it holds only the warnings logged during the current run.
int warnings = 0;
// The handler that was active before countWarnings; cleanup reinstalls it.
QtMessageHandler previousHandler = nullptr;

// Counts a message only when it is a warning and its category name is exactly "wrenfield", yet
// forwards every message so the test output is unchanged.
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category pointer is checked first because a message can arrive without one.
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "wrenfield")
        ++warnings;
    previousHandler(type, context, text);
}

using Edit = std::function<void(rapidjson::Document &)>;

// Round-trips the fixture state through a DOM so that each row can damage exactly one part and
// still get compact JSON back.
QByteArray edited(const Edit &edit)
{
    const QByteArray bytes = *JsonCodec::encode(StoreFixtures::state());
    rapidjson::Document document;
    JsonCodec::parse(bytes, document);
    edit(document);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    // GetSize returns size_t, hence the cast to Qt's signed size type.
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

rapidjson::Value &firstAccount(rapidjson::Document &document)
{
    // Used only on documents built from the fixture, whose accounts array has at least one entry.
    return document["accounts"][0];
}

void appendAccountCopy(rapidjson::Document &document)
{
    // The deep copy uses the document's allocator so that PushBack can move it into the same
    // document.
    rapidjson::Value copy(firstAccount(document), document.GetAllocator());
    document["accounts"].PushBack(copy, document.GetAllocator());
}

} // namespace

void tst_StateFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    warnings = 0;
    previousHandler = qInstallMessageHandler(countWarnings);
}

void tst_StateFile::cleanup()
{
    qInstallMessageHandler(previousHandler);
}

int tst_StateFile::backups() const
{
    return int(QDir(m_dir->path()).entryList({u"state.unreadable-*.json"_qs}, QDir::Files).size());
}

void tst_StateFile::loadState_data()
{
    // The columns hold the bytes on disk, whether a state comes back, the number of copies set
    // aside, the counts of accounts, labels and localMeta entries, and the raw appearance value.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("accounts");
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("localMeta");
    QTest::addColumn<QString>("appearance");

    const auto row = [](const char *name, const QByteArray &bytes, bool loads, int copies, int accounts, int labels,
                        int localMeta, const QString &appearance) {
        QTest::newRow(name) << bytes << loads << copies << accounts << labels << localMeta << appearance;
    };
    // The unchanged fixture decodes strictly, giving 1 account, 1 label, 1 localMeta entry,
    // appearance "light" and no copy.
    row("strict", edited([](auto &) {}), true, 0, 1, 1, 1, u"light"_qs);
    // An extra top-level key still counts as a strict read: no copy.
    row("unknown key is ignored", edited([](auto &d) { d.AddMember("futureKey", 3, d.GetAllocator()); }), true, 0, 1,
        1, 1, u"light"_qs);
    // A missing list key breaks the strict decode, so the file is copied aside, yet salvage still
    // returns everything else.
    row("missing list key", edited([](auto &d) { d.RemoveMember("collapsedSections"); }), true, 1, 1, 1, 1,
        u"light"_qs);
    // Even with the whole settings object gone, appearance comes back as "light"; loadState skips
    // the checkEveryMinutes check for this row only.
    row("missing settings", edited([](auto &d) { d.RemoveMember("settings"); }), true, 1, 1, 1, 1, u"light"_qs);
    // Both unknown enum strings are dropped, leaving appearance at "light".
    row("bad enum in settings",
        edited([](auto &d) {
            d["settings"]["appearance"].SetString("sepia");
            d["settings"]["layout"].SetString("wide");
        }),
        true, 1, 1, 1, 1, u"light"_qs);
    // A label holding only a numeric id is dropped during salvage, so the count stays at 1.
    row("bad enum in a label list",
        edited([](auto &d) {
            rapidjson::Value bad(rapidjson::kObjectType);
            bad.AddMember("id", 5, d.GetAllocator());
            d["labels"].PushBack(bad, d.GetAllocator());
        }),
        true, 1, 1, 1, 1, u"light"_qs);
    // An account without an email is dropped, so 0 accounts remain.
    row("account without email", edited([](auto &d) { firstAccount(d).RemoveMember("email"); }), true, 1, 0, 1, 1,
        u"light"_qs);
    // Removing notes makes the file damaged; in that salvage an empty email drops the account just
    // as a missing one does.
    row("account with empty email in a damaged file",
        edited([](auto &d) {
            firstAccount(d)["email"].SetString("");
            d.RemoveMember("notes");
        }),
        true, 1, 0, 1, 1, u"light"_qs);
    // The copy lacking auth and roleOverrides still loads next to the original (2 accounts),
    // although the file counts as damaged and is copied aside.
    row("older account without auth and roleOverrides",
        edited([](auto &d) {
            appendAccountCopy(d);
            d["accounts"][1].RemoveMember("auth");
            d["accounts"][1].RemoveMember("roleOverrides");
        }),
        true, 1, 2, 1, 1, u"light"_qs);
    // A string in the accounts array is skipped; the real account stays.
    row("account that is a string", edited([](auto &d) { d["accounts"].PushBack("acct", d.GetAllocator()); }), true,
        1, 1, 1, 1, u"light"_qs);
    // A localMeta entry whose pinned value is a string is dropped, leaving 1 entry.
    row("bad localMeta entry",
        edited([](auto &d) {
            rapidjson::Value bad(rapidjson::kObjectType);
            bad.AddMember("pinned", "yes", d.GetAllocator());
            d["localMeta"].AddMember("acct-1|broken", bad, d.GetAllocator());
        }),
        true, 1, 1, 1, 1, u"light"_qs);
    // The last four rows are not a JSON object at all: no state, one copy and one warning each.
    row("top-level array", QByteArray("[1,2,3]"), false, 1, 0, 0, 0, QString());
    row("empty file", QByteArray(), false, 1, 0, 0, 0, QString());
    row("not JSON", QByteArray("{\"settings\": "), false, 1, 0, 0, 0, QString());
    // The lone 0xff byte cannot begin a UTF-8 sequence.
    row("invalid UTF-8", QByteArray("{\"vips\":[\"\xff\"]}"), false, 1, 0, 0, 0, QString());
}

void tst_StateFile::loadState()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(int, copies);
    QFETCH(int, accounts);
    QFETCH(int, labels);
    QFETCH(int, localMeta);
    QFETCH(QString, appearance);

    // The file is written before Persistence is constructed over the directory.
    StoreFixtures::writeFile(statePath(), bytes);
    Persistence persistence(m_dir->path());
    const std::optional<SavedState> state = persistence.loadState();

    QCOMPARE(state.has_value(), loads);
    QCOMPARE(backups(), copies);
    // Only a fresh start is worth a line in the log; a salvage keeps quiet.
    QCOMPARE(warnings, loads ? 0 : 1);
    // With exactly one copy, its name need not be known: the only match must hold the bytes that
    // were written.
    if (copies == 1) {
        const QString copy = QDir(m_dir->path()).entryList({u"state.unreadable-*.json"_qs}).first();
        QCOMPARE(StoreFixtures::readFile(m_dir->path() + u'/' + copy), bytes);
    }
    // The file itself is never touched by a load.
    QCOMPARE(StoreFixtures::readFile(statePath()), bytes);
    // A fresh start has no values to inspect.
    if (!state)
        return;
    QCOMPARE(state->accounts.size(), accounts);
    QCOMPARE(state->labels.size(), labels);
    // An absent localMeta counts as zero entries.
    QCOMPARE(state->localMeta.value_or(QMap<QString, LocalMeta>()).size(), localMeta);
    QCOMPARE(rawValue(state->settings.appearance), appearance);
    // Values next to a broken one survive.
    if (QByteArray(QTest::currentDataTag()) != "missing settings")
        QCOMPARE(state->settings.checkEveryMinutes, 7);
    QCOMPARE(state->vips, QList<QString>{u"vip@fixture.example"_qs});
    for (const Account &account : state->accounts) {
        // This also holds for the second account of the "older account" row.
        QVERIFY(!account.id.isEmpty());
        QCOMPARE(account.email, u"noor@fixture.example"_qs);
    }
}

// Unlike the "empty file" row, a missing file is silent and sets nothing aside.
void tst_StateFile::missingFileIsNoStateAndNoCopy()
{
    Persistence persistence(m_dir->path());
    QVERIFY(!persistence.loadState());
    QCOMPARE(backups(), 0);
    QCOMPARE(warnings, 0);
}

void tst_StateFile::atMostFiveBackupsKeepTheNewest()
{
    // Six earlier backups, whose names sort in date order from day 01 to 06.
    for (int i = 0; i < 6; ++i)
        StoreFixtures::writeFile(m_dir->path() + u"/state.unreadable-2020-01-0%1T00-00-00Z.json"_qs.arg(i + 1), "x");
    // "[]" is no JSON object, so the load adds a seventh copy.
    StoreFixtures::writeFile(statePath(), "[]");
    Persistence persistence(m_dir->path());
    QVERIFY(!persistence.loadState());

    // Sorted by name, the newest copy comes last.
    const QStringList left = QDir(m_dir->path()).entryList({u"state.unreadable-*.json"_qs}, QDir::Files, QDir::Name);
    // Of seven copies five remain: the two oldest by name are deleted.
    QCOMPARE(left.size(), 5);
    QVERIFY(!left.contains(u"state.unreadable-2020-01-01T00-00-00Z.json"_qs));
    QVERIFY(!left.contains(u"state.unreadable-2020-01-02T00-00-00Z.json"_qs));
    // The new copy holds exactly the bytes that failed to load.
    QCOMPARE(StoreFixtures::readFile(m_dir->path() + u'/' + left.last()), QByteArray("[]"));
}

void tst_StateFile::keysInFieldOrder()
{
    const QByteArray bytes = *Persistence::encodeState(StoreFixtures::state());
    rapidjson::Document document;
    QVERIFY(JsonCodec::parse(bytes, document));
    QStringList keys;
    // rapidjson keeps members in insertion order, so this lists the keys as encodeState wrote
    // them.
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        keys.append(QString::fromUtf8(member->name.GetString()));
    QCOMPARE(keys, (QStringList{u"settings"_qs, u"accounts"_qs, u"labels"_qs, u"smartFolders"_qs, u"workspaces"_qs,
                                u"vips"_qs, u"templates"_qs, u"signatures"_qs, u"notes"_qs, u"activity"_qs,
                                u"outgoing"_qs, u"knownSenders"_qs, u"collapsedSections"_qs, u"localMeta"_qs}));
    // Compact, like every file of the data root.
    QVERIFY(!bytes.contains('\n'));
}

void tst_StateFile::localMetaAbsentOrEmpty()
{
    SavedState state = StoreFixtures::state();
    // A reset optional must leave the key out entirely.
    state.localMeta.reset();
    QVERIFY(!Persistence::encodeState(state)->contains("\"localMeta\""));
    // An empty map is still written, as {}, and it is the last key, with nothing after the closing
    // brace.
    state.localMeta = QMap<QString, LocalMeta>();
    QVERIFY(Persistence::encodeState(state)->endsWith("\"localMeta\":{}}"));
}

void tst_StateFile::modSeqRoundTripsExactly()
{
    // Above 2^63 a double or a signed integer would change the value.
    const std::uint64_t modSeq = (std::uint64_t(1) << 63) + 5;
    Folder folder = StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox);
    folder.modSeq = modSeq;
    // The largest 32-bit unsigned value, checked alongside modSeq in the final comparison.
    folder.uidValidity = 4294967295u;
    Persistence persistence(m_dir->path());
    // The file is read only after flush.
    persistence.saveFolders({folder}, u"acct-1"_qs);
    persistence.flush();
    // 2^63 + 5 = 9223372036854775808 + 5; the digits must appear exactly in the file.
    QVERIFY(StoreFixtures::readFile(m_dir->path() + u"/Mail/acct-1/folders.json"_qs).contains("9223372036854775813"));
    const QList<Folder> loaded = persistence.loadFolders(u"acct-1"_qs);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().modSeq, modSeq);
    // Beyond modSeq, every other field of the folder must also survive.
    QCOMPARE(loaded.first(), folder);
}

void tst_StateFile::saveAndLoadRoundTrip()
{
    const SavedState state = StoreFixtures::state();
    {
        Persistence persistence(m_dir->path());
        persistence.saveState(state);
    }
    Persistence persistence(m_dir->path());
    const std::optional<SavedState> loaded = persistence.loadState();
    QVERIFY(loaded);
    QCOMPARE(*loaded, state);
    // A strict load of a freshly saved file sets nothing aside.
    QCOMPARE(backups(), 0);
}

QTEST_GUILESS_MAIN(tst_StateFile)
#include "tst_StateFile.moc"
