/*
 * Checks Persistence against a fresh temporary directory made by init for each test: the fixed
 * folders it creates, the key it derives from message ids, the cleaning and numbering of
 * attachment file names, refusal of unsafe account ids, the order of queued writes, and reading of
 * damaged or unusual JSON message lists. Tests ask for writes with the save calls and call flush
 * before inspecting files. The message-list reader is held to a reference made from JsonCodec's
 * document decoder, with TolerantDecoder salvaging what it can when that fails. Further tests
 * cover moving data from the earlier root name, private test roots, a full disk and owner-only
 * file modes, calling POSIX functions directly and skipping the full-disk case where a mount is
 * not allowed.
 */
#include "JsonCodec.h"
#include "Persistence.h"
#include "StoreFixtures.h"
#include "TolerantDecoder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The data root, its writes, the per-message files and the names of attachment files.
class tst_Persistence : public QObject {
    Q_OBJECT

private slots:
    void init();
    void createsFixedFolders();
    void bodyKey();
    void fileName_data();
    void fileName();
    void fileNameStaysWithinByteLimit_data();
    void fileNameStaysWithinByteLimit();
    void unsafeAccountIDsAreRefused_data();
    void unsafeAccountIDsAreRefused();
    void laterWriteWins();
    void bodiesAndDownloads();
    void damagedListsKeepWhatDecodes();
    void summariesReadAsTheDocumentReaderReadsThem_data();
    void summariesReadAsTheDocumentReaderReadsThem();
    void loadedSummariesShareRepeatedValues_data();
    void loadedSummariesShareRepeatedValues();
    void migration_data();
    void migration();
    void attachmentPathsFollowTheRename();
    void testRootIsPrivateAndFresh();
    void fullDiskKeepsOldFiles();
    void everythingWrittenIsOwnerOnly_data();
    void everythingWrittenIsOwnerOnly();

private:
    // Replaced in init, so each test starts in a new empty directory and the one before is removed
    // with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Persistence::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_Persistence::createsFixedFolders()
{
    // Two levels below the temporary directory that don't exist yet, so the constructor has to
    // create the whole path.
    const QString root = m_dir->path() + u"/deep/Wrenfield"_qs;
    Persistence persistence(root);
    for (const char *folder : {"Mail", "Bodies", "Attachments"})
        QVERIFY(QFileInfo(root + u'/' + QLatin1StringView(folder)).isDir());
}

void tst_Persistence::bodyKey()
{
    // The expected key is a fixed value for this input, so any change to how keys are derived
    // fails here.
    QCOMPARE(Persistence::key(u"abc"_qs), u"ba7816bf8f01cfea414140de5dae2223"_qs);
    // An id in the form message ids take, with U+0001 separators and a slash inside the folder
    // name.
    const QString id = u"acct\u0001[Gmail]/All Mail\u000142"_qs;
    // The key has 32 characters whatever the length of the id.
    QCOMPARE(Persistence::key(id).size(), 32);
    QCOMPARE(Persistence::key(id), Persistence::key(QString(id)));
    // No slash, so the key can name a file or folder directly.
    QVERIFY(!Persistence::key(id).contains(u'/'));
}

void tst_Persistence::fileName_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"report.pdf"_qs << QStringList() << u"report.pdf"_qs;
    // A name already taken gets " 2", then " 3", placed before the extension.
    QTest::newRow("taken once") << u"report.pdf"_qs << QStringList{u"report.pdf"_qs} << u"report 2.pdf"_qs;
    QTest::newRow("taken twice") << u"report.pdf"_qs << QStringList{u"report.pdf"_qs, u"report 2.pdf"_qs}
                                 << u"report 3.pdf"_qs;
    // taken holds lower-case names and the comparison ignores case, while the result keeps the
    // proposed name's own case.
    QTest::newRow("case keeps its own") << u"Report.PDF"_qs << QStringList{u"report.pdf"_qs} << u"Report 2.PDF"_qs;
    QTest::newRow("slash and colon") << u"a/b:c.txt"_qs << QStringList() << u"a-b-c.txt"_qs;
    QTest::newRow("climb out: ..") << u".."_qs << QStringList() << u"Attachment"_qs;
    // Slashes become dashes, giving "..-..-etc-passwd", and the leading dot is dropped, giving
    // "-..-etc-passwd"; the ".hidden" row loses its leading dot the same way.
    QTest::newRow("climb out: ../../etc/passwd") << u"../../etc/passwd"_qs << QStringList() << u"-..-etc-passwd"_qs;
    QTest::newRow("empty") << QString() << QStringList() << u"Attachment"_qs;
    QTest::newRow("spaces only") << u"   "_qs << QStringList() << u"Attachment"_qs;
    QTest::newRow("dots only") << u"...."_qs << QStringList() << u"Attachment"_qs;
    QTest::newRow("hidden") << u".hidden"_qs << QStringList() << u"hidden"_qs;
    // NUL, the other control characters and DEL are removed, not replaced.
    QTest::newRow("controls and NUL") << u"a\u0000b\u001f\u007fc.txt"_qs << QStringList() << u"abc.txt"_qs;
    QTest::newRow("no extension, taken") << u"README"_qs << QStringList{u"readme"_qs} << u"README 2"_qs;
    // A 304-character name keeps its ".txt" and is cut in the stem, to 121 characters.
    QTest::newRow("long stem keeps its type") << QString(300, u'x') + u".txt"_qs << QStringList()
                                              << QString(117, u'x') + u".txt"_qs;
    // Each control alone: dropping only the override would leave the isolates to reorder the name.
    for (char16_t control : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067',
                             u'\u2068', u'\u2069'}) {
        QTest::addRow("bidi control U+%04X", unsigned(control))
            << u"invoice"_qs + QChar(control) + u"fdp.exe"_qs << QStringList() << u"invoicefdp.exe"_qs;
    }
    // The character is three bytes in UTF-8, so 65 of them plus ".pdf" come to 199 bytes, just
    // within the 200-byte bound checked below.
    QTest::newRow("120 characters of CJK") << QString(150, QChar(0x6587)) + u".pdf"_qs << QStringList()
                                           << QString(65, QChar(0x6587)) + u".pdf"_qs;
}

void tst_Persistence::fileName()
{
    QFETCH(QString, proposed);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);
    // taken is passed as a set, the form fileName expects.
    QCOMPARE(Persistence::fileName(proposed, QSet<QString>(taken.cbegin(), taken.cend())), expected);
}

void tst_Persistence::fileNameStaysWithinByteLimit_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::newRow("CJK") << QString(150, QChar(0x6587)) + u".pdf"_qs;
    // Each emoji is four UTF-8 bytes and a surrogate pair in UTF-16, so a careless cut could split
    // a pair.
    QTest::newRow("emoji") << QString::fromUcs4(std::u32string(130, U'\U0001F600').c_str()) + u".png"_qs;
    // Regional indicators, which pair up into flags, with no extension.
    QTest::newRow("flags") << QString::fromUcs4(std::u32string(260, U'\U0001F1E9').c_str());
    QTest::newRow("long extension") << u"a."_qs + QString(300, u'e');
    QTest::newRow("combining marks") << QString(40, u'e') + QString(200, QChar(0x0301)) + u".txt"_qs;
    // One letter followed by 150 two-byte marks forms a single grapheme larger than the 200-byte
    // bound on its own.
    QTest::newRow("one grapheme of 300 bytes") << u"e"_qs + QString(150, QChar(0x0301)) + u".txt"_qs;
    QTest::newRow("one grapheme of 300 bytes, astral marks")
        << u"e"_qs + QString::fromUcs4(std::u32string(75, U'\U0001D165').c_str()) + u".txt"_qs;
}

void tst_Persistence::fileNameStaysWithinByteLimit()
{
    QFETCH(QString, proposed);
    QSet<QString> taken;
    // Each name is added to taken, so later rounds must stay within the bound while also carrying
    // a number.
    for (int i = 0; i < 12; ++i) {
        const QString name = Persistence::fileName(proposed, taken);
        QVERIFY2(name.toUtf8().size() <= 200, qPrintable(QString::number(name.toUtf8().size())));
        QVERIFY(!name.isEmpty());
        QVERIFY2(name.isValidUtf16(), "a cut split a surrogate pair");
        // Lower-cased, matching the case-insensitive set the names are inserted into.
        QVERIFY(!taken.contains(name.toLower()));
        // A real file of that name can be created.
        QFile file(m_dir->path() + u'/' + name);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        taken.insert(name.toLower());
    }
}

void tst_Persistence::unsafeAccountIDsAreRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("safe");
    QTest::newRow("uuid") << u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs << true;
    QTest::newRow("sample") << u"demo-studio"_qs << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("dot dot") << u".."_qs << false;
    QTest::newRow("slash") << u"a/../../x"_qs << false;
    QTest::newRow("absolute") << u"/etc"_qs << false;
    // An id of 65 characters is refused for its length alone.
    QTest::newRow("too long") << QString(65, u'a') << false;
    // An id with a non-ASCII letter is refused, even though the letter itself is harmless.
    QTest::newRow("non-ASCII letter") << u"caf\u00e9"_qs << false;
}

void tst_Persistence::unsafeAccountIDsAreRefused()
{
    QFETCH(QString, id);
    QFETCH(bool, safe);
    const QString root = m_dir->path() + u"/root"_qs;
    Persistence persistence(root);
    QCOMPARE(Persistence::isSafeAccountID(id), safe);
    // accountDir gives a folder only for an id isSafeAccountID accepts.
    QCOMPARE(persistence.accountDir(id).has_value(), safe);
    // The saves run for unsafe ids as well; the check after them shows they wrote nothing outside
    // the root.
    persistence.saveFolders({StoreFixtures::folder(id, u"INBOX"_qs, FolderRole::inbox)}, id);
    persistence.saveMessages({StoreFixtures::message(id, u"INBOX"_qs, 1, 1)}, id);
    persistence.flush();
    // Nothing ever lands outside the root.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"root"_qs});
    if (!safe) {
        // A file beside the root that removing an unsafe account's data must not touch, and the
        // root's Mail folder must survive too.
        StoreFixtures::writeFile(m_dir->path() + u"/keep.txt"_qs, "keep");
        persistence.removeAccountData(id);
        persistence.flush();
        QVERIFY(QFileInfo::exists(m_dir->path() + u"/keep.txt"_qs));
        QVERIFY(QFileInfo(root + u"/Mail"_qs).isDir());
    }
}

void tst_Persistence::laterWriteWins()
{
    Persistence persistence(m_dir->path());
    SavedState first = StoreFixtures::state();
    SavedState second = first;
    second.vips = {u"later@fixture.example"_qs};
    // Twenty saves alternating between the two states, then a last save of the second; after flush
    // the file holds that last one.
    for (int i = 0; i < 20; ++i)
        persistence.saveState(i % 2 ? second : first);
    persistence.saveState(second);
    persistence.flush();
    QCOMPARE(persistence.loadState()->vips, second.vips);
}

void tst_Persistence::bodiesAndDownloads()
{
    Persistence persistence(m_dir->path());
    MessageBody body;
    body.text = u"Hello"_qs;
    const QString id = u"acct\u0001INBOX\u00017"_qs;
    // A raw message alone does not count as a stored body.
    persistence.saveRaw("From: a\r\n\r\nHello", id);
    persistence.flush();
    QVERIFY(!persistence.hasBody(id));
    persistence.saveBody(body, id);
    persistence.flush();
    QVERIFY(persistence.hasBody(id));
    QCOMPARE(persistence.loadBody(id), std::optional<MessageBody>(body));

    // Attachments of a message live in a folder named by its key.
    const QString attachments = m_dir->path() + u"/Attachments/"_qs + Persistence::key(id);
    QDir().mkpath(attachments);
    StoreFixtures::writeFile(attachments + u"/a.txt"_qs, "a");
    // An id that was never saved is passed over without error, and the known id's downloads are
    // removed.
    persistence.removeDownloads({u"never-saved"_qs, id});
    persistence.flush();
    QVERIFY(!persistence.hasBody(id));
    // The raw file, stored as the key plus ".eml", goes along with the body.
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"/Bodies/"_qs + Persistence::key(id) + u".eml"_qs));
    QVERIFY(!QFileInfo::exists(attachments));

    // A body file that does not parse loads as nothing.
    StoreFixtures::writeFile(m_dir->path() + u"/Bodies/"_qs + Persistence::key(id) + u".json"_qs, "{broken");
    QVERIFY(!persistence.loadBody(id));
}

void tst_Persistence::damagedListsKeepWhatDecodes()
{
    Persistence persistence(m_dir->path());
    const QString dir = *persistence.accountDir(u"acct-1"_qs);
    // A folders file that isn't JSON reads as an empty list.
    StoreFixtures::writeFile(dir + u"/folders.json"_qs, "not json");
    QVERIFY(persistence.loadFolders(u"acct-1"_qs).isEmpty());
    const QByteArray good = *JsonCodec::encode(StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, 5));
    // A good summary, an object with only an id, a string, and a second good summary, ending in a
    // trailing comma so the array as a whole is invalid JSON; the reader keeps the two good ones.
    StoreFixtures::writeFile(dir + u"/messages.json"_qs, "[" + good + R"(,{"id":7},"x",)" + good + "]");
    QCOMPARE(persistence.loadMessages(u"acct-1"_qs).size(), 2);
    // An account with no file reads as empty.
    QVERIFY(persistence.loadMessages(u"acct-2"_qs).isEmpty());
}

namespace {

// A summary with every field set and texts that need escapes, several encodings and surrogate pairs.
MessageSummary richSummary(std::uint32_t uid)
{
    MessageSummary value = StoreFixtures::message(u"acct-1"_qs, u"Caf\u00e9/\u65e5\u672c"_qs, uid, 1'700'000'000.5 + uid);
    // The subject mixes quotes, a backslash, tab, newline, a control character, U+2028, accented
    // and CJK letters and an emoji, so every way of writing a string is exercised.
    value.subject = u"\"Quoted\" back\\slash\ttab\nline \u0001 \u2028 caf\u00e9 \U0001F600 \u65e5\u672c"_qs;
    value.preview = QString(300, u'x') + u"\U0001F468\u200D\U0001F469"_qs;
    value.inReplyTo = u"parent@fixture.example"_qs;
    // One reference is empty, so empty strings inside lists have to survive the round trip.
    value.references = {u"root@fixture.example"_qs, QString()};
    value.cc = {MailAddress{QString(), u"cc@fixture.example"_qs}};
    value.bcc = {MailAddress{u"\u00d8ystein"_qs, u"o@fixture.example"_qs}};
    value.replyTo = {MailAddress{u"R"_qs, u"r@fixture.example"_qs}};
    value.seen = value.flagged = value.answered = value.isDraft = value.hasAttachments = true;
    value.size = 9'007'199'254'740'993;
    value.category = InboxCategory::updates;
    value.labelIDs = {u"label-1"_qs};
    value.gmailLabels = {u"\\\\Important"_qs};
    value.listUnsubscribe = u"<https://fixture.example/u>"_qs;
    value.oneClickUnsubscribe = value.important = value.pinned = value.needsReply = value.isNewSender = true;
    value.code = u"123456"_qs;
    value.magicLink = u"https://fixture.example/l"_qs;
    value.snoozedUntil = 1'800'000'000.25;
    value.trackersBlocked = -3;
    return value;
}

// One plain summary as the store writes it, with the first `from` in its text replaced by `to`.
QByteArray plainWith(const QByteArray &from = {}, const QByteArray &to = {})
{
    QByteArray text = *JsonCodec::encode(StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, 5));
    // Only the first occurrence is replaced; the assertion stops a debug build when the fixture no
    // longer contains the text.
    if (!from.isEmpty()) {
        const qsizetype at = text.indexOf(from);
        Q_ASSERT(at >= 0);
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

void tst_Persistence::summariesReadAsTheDocumentReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    // The summaries the file holds when it reads strictly; -1 when it does not.
    QTest::addColumn<int>("strict");
    // Whether the reader without a document takes the text itself rather than leaving it to the document reader.
    QTest::addColumn<bool>("direct");

    const QByteArray plain = plainWith();
    // The store's own output for two full summaries reads both strictly and directly.
    QTest::newRow("written by the store") << *JsonCodec::encode(QList<MessageSummary>{richSummary(1), richSummary(2)}) << 2 << true;
    QTest::newRow("empty, with spaces") << QByteArray(" [ \n] ") << 0 << true;
    QTest::newRow("escaped surrogate pair and escapes")
        << "[" + plainWith(R"("subject":"Subject 1")", R"("subject":"\ud83d\ude00 caf\u00e9 \/ \b\f\r\u0000")") + "]" << 1 << true;
    QTest::newRow("unknown keys of every kind")
        << "[" + plainWith(R"("subject")", R"("x":{"a":[1,{"b":null}],"c":[[],{}]},"y":-1.5e300,"z":true,"subject")") + "]"
        << 1 << true;
    QTest::newRow("keys in another order")
        << "[" + plainWith(R"("subject":"Subject 1",)", "").replace(R"("id":)", R"("subject":"moved","id":)") + "]" << 1 << true;
    // With the subject written twice and uid written as text, the direct reader declines and the
    // text is left to the document reader, which still reads it strictly.
    QTest::newRow("repeated key, as the first")
        << "[" + plainWith(R"("subject":"Subject 1")", R"("subject":"first","subject":"second","uid":"text")") + "]" << 1
        << false;
    QTest::newRow("repeated keys, before the others")
        << "[" + plainWith(R"("id":)", R"("seen":true,"subject":"moved","id":)") + "]" << 1 << false;
    QTest::newRow("optional keys null") << "[" + plainWith(R"("subject")", R"("inReplyTo":null,"code":null,"subject")") + "]"
                                        << 1 << true;
    // The largest 32-bit uid and the smallest 64-bit size still read strictly.
    QTest::newRow("largest numbers")
        << "[" + plainWith(R"("uid":1)", R"("uid":4294967295)") + "," + plainWith(R"("size":2048)", R"("size":-9223372036854775808)")
               + "]"
        << 2 << true;
    // Five thousand nested arrays under an unknown key are skipped rather than failing the read.
    QTest::newRow("deep value under an unknown key")
        << "[" + plainWith(R"("subject")", "\"deep\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + ",\"subject\"") + "]" << 1 << true;

    // Each change is spliced into a second summary after a good one, so the strict read fails and
    // only the salvage decides what survives.
    const QList<std::pair<const char *, std::pair<QByteArray, QByteArray>>> wrong = {
        {"uid as text", {R"("uid":1)", R"("uid":"1")"}},
        {"uid negative", {R"("uid":1)", R"("uid":-1)"}},
        {"uid real", {R"("uid":1)", R"("uid":1.0)"}},
        {"uid too large", {R"("uid":1)", R"("uid":4294967296)"}},
        {"size real", {R"("size":2048)", R"("size":2048.5)"}},
        {"seen as a number", {R"("seen":false)", R"("seen":0)"}},
        {"date as text", {R"("date":5)", R"("date":"5")"}},
        {"unknown category", {R"("category":"primary")", R"("category":"nope")"}},
        {"from not a record", {R"("from":{)", R"("from":"x","f":{)"}},
        {"to an object", {R"("to":[)", R"("to":{},"t":[)"}},
        {"reference a number", {R"("references":[])", R"("references":[1])"}},
        {"snoozedUntil as text", {R"("subject")", R"("snoozedUntil":"x","subject")"}},
        {"subject null", {R"("subject":"Subject 1")", R"("subject":null)"}},
        {"subject missing", {R"("subject":"Subject 1",)", ""}},
        {"address without email", {R"("email":"ada@sender.example")", R"("mail":"ada@sender.example")"}},
    };
    for (const auto &[name, change] : wrong)
        QTest::newRow(name) << "[" + plain + "," + plainWith(change.first, change.second) + "]" << -1 << false;
    // Elements that are not objects after a good one make the strict read fail.
    QTest::newRow("element not an object") << "[" + plain + ",1,[],null]" << -1 << false;
    QTest::newRow("not an array") << plain << -1 << false;
    // Dropping the last 12 bytes cuts the array off inside its second summary.
    QTest::newRow("truncated") << ("[" + plain + "," + plain + "]").chopped(12) << -1 << false;
    QTest::newRow("text after the array") << "[" + plain + "] x" << -1 << false;
    QTest::newRow("empty file") << QByteArray() << -1 << false;
    QTest::newRow("lone escaped surrogate") << "[" + plainWith(R"("Subject 1")", R"("\ud83d")") + "]" << -1 << false;
    QTest::newRow("NaN") << "[" + plainWith(R"("date":5)", R"("date":NaN)") + "]" << -1 << false;
    // Each byte sequence replaces the word "Subject" in a second summary, making the file's text
    // invalid UTF-8.
    for (const QByteArray &bytes : {QByteArray("\xff"), QByteArray("\xc0\xaf"), QByteArray("\xed\xa0\x80"), QByteArray("\xe6\x97")})
        QTest::addRow("invalid UTF-8 %s", bytes.toHex().constData()) << "[" + plain + "," + plainWith("Subject", bytes) + "]" << -1 << false;
}

void tst_Persistence::summariesReadAsTheDocumentReaderReadsThem()
{
    QFETCH(QByteArray, text);
    QFETCH(int, strict);
    QFETCH(bool, direct);

    // The reference: the element-by-element document reader, then the salvage of what still decodes.
    const std::optional<QList<MessageSummary>> documentRead = JsonCodec::decode<QList<MessageSummary>>(text);
    QCOMPARE(documentRead ? int(documentRead->size()) : -1, strict);
    QList<MessageSummary> expected;
    if (documentRead) {
        expected = *documentRead;
    } else {
        rapidjson::Document document;
        if (JsonCodec::parse(text, document))
            expected = TolerantDecoder::list<MessageSummary>(&document);
    }

    QList<MessageSummary> read;
    // decodeRecords reports whether it read the text itself, and when it does its result must
    // equal the strict read.
    QCOMPARE(JsonCodec::decodeRecords(text, read), direct);
    if (direct)
        QCOMPARE(read, *documentRead);

    Persistence persistence(m_dir->path());
    StoreFixtures::writeFile(*persistence.accountDir(u"acct-1"_qs) + u"/messages.json"_qs, text);
    // Whatever path it takes, loadMessages has to give the same list as the reference.
    QCOMPARE(persistence.loadMessages(u"acct-1"_qs), expected);
}

// Read directly and through the salvage of a damaged file, the short values summaries repeat are held once.
void tst_Persistence::loadedSummariesShareRepeatedValues_data()
{
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("read directly") << QByteArray();
    // An object with only an id, added inside the array, makes the strict read fail so the salvage
    // path runs.
    QTest::newRow("salvaged") << QByteArray(R"(,{"id":7})");
}

void tst_Persistence::loadedSummariesShareRepeatedValues()
{
    QFETCH(QByteArray, damage);
    // Two messages of one sender to the same recipients, each value made apart, as a reader makes them.
    const QList<MessageSummary> written{richSummary(1), richSummary(2)};
    Persistence persistence(m_dir->path());
    QByteArray text = *JsonCodec::encode(written);
    // Inserted just before the closing bracket.
    text.insert(text.size() - 1, damage);
    StoreFixtures::writeFile(*persistence.accountDir(u"acct-1"_qs) + u"/messages.json"_qs, text);

    const QList<MessageSummary> loaded = persistence.loadMessages(u"acct-1"_qs);
    QCOMPARE(loaded, written);
    using Storage = std::function<const void *(const MessageSummary &)>;
    const QList<std::pair<const char *, Storage>> shared{
        {"account", [](const MessageSummary &m) { return m.accountID.constData(); }},
        {"folder", [](const MessageSummary &m) { return m.folderRawPath.constData(); }},
        {"sender name", [](const MessageSummary &m) { return m.from.name.constData(); }},
        {"sender address", [](const MessageSummary &m) { return m.from.email.constData(); }},
        {"recipients", [](const MessageSummary &m) { return m.to.constData(); }},
        {"copies", [](const MessageSummary &m) { return m.cc.constData(); }},
        {"blind copies", [](const MessageSummary &m) { return m.bcc.constData(); }},
        {"reply address", [](const MessageSummary &m) { return m.replyTo.constData(); }},
        {"labels", [](const MessageSummary &m) { return m.labelIDs.constData(); }},
        {"Gmail labels", [](const MessageSummary &m) { return m.gmailLabels.constData(); }},
    };
    // Equal data pointers show that the two loaded summaries share one stored value instead of
    // holding separate equal copies.
    for (const auto &[name, storage] : shared)
        QVERIFY2(storage(loaded[0]) == storage(loaded[1]), name);
    // Distinct values stay distinct.
    QVERIFY(loaded[0].id.constData() != loaded[1].id.constData());
}

void tst_Persistence::migration_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("earlierLeft");
    QTest::newRow("neither") << false << false << false;
    QTest::newRow("only earlier") << false << true << false;
    // When both roots exist the current one is used and the earlier one is left where it is.
    QTest::newRow("both") << true << true << true;
    QTest::newRow("only current") << true << false << false;
}

void tst_Persistence::migration()
{
    QFETCH(bool, current);
    QFETCH(bool, earlier);
    QFETCH(bool, earlierLeft);
    const QString base = m_dir->path();
    if (current)
        QDir().mkpath(base + u"/Wrenfield"_qs);
    if (earlier) {
        QDir().mkpath(base + u"/Ferncote/Mail"_qs);
        StoreFixtures::writeFile(base + u"/Ferncote/state.json"_qs, "{}");
    }
    // migratedRoot always returns the current root's path; the earlier root's contents move there
    // only when the current root is missing.
    const QString root = Persistence::migratedRoot(base);
    QCOMPARE(root, base + u"/Wrenfield"_qs);
    QCOMPARE(QFileInfo::exists(base + u"/Ferncote"_qs), earlierLeft);
    // The earlier root's file is found under the current root.
    if (earlier && !current)
        QCOMPARE(StoreFixtures::readFile(root + u"/state.json"_qs), QByteArray("{}"));
    // Calling it a second time gives the same root.
    QCOMPARE(Persistence::migratedRoot(base), root);
}

void tst_Persistence::attachmentPathsFollowTheRename()
{
    const QString base = m_dir->path();
    const QString id = u"message"_qs;
    {
        Persistence old(base + u"/Ferncote"_qs);
        Attachment attachment;
        attachment.filename = u"file.txt"_qs;
        attachment.localPath = base + u"/Ferncote/Attachments/k/file.txt"_qs;
        Attachment elsewhere = attachment;
        elsewhere.localPath = base + u"/Ferncote2/file.txt"_qs;
        MessageBody body;
        body.attachments = {attachment, elsewhere};
        old.saveBody(body, id);
    }
    Persistence moved(Persistence::migratedRoot(base));
    const std::optional<MessageBody> loaded = moved.loadBody(id);
    QVERIFY(loaded);
    // A path under the earlier root is rewritten to the same place under the current root.
    QCOMPARE(loaded->attachments[0].localPath, std::optional<QString>(base + u"/Wrenfield/Attachments/k/file.txt"_qs));
    // A path in a sibling folder whose name merely starts with the earlier root's name is left
    // unchanged.
    QCOMPARE(loaded->attachments[1].localPath, std::optional<QString>(base + u"/Ferncote2/file.txt"_qs));

    // A test-mode root keeps stored paths as they are.
    Persistence elsewhereRoot(base + u"/Wrenfield-1"_qs);
    Attachment stored;
    stored.localPath = base + u"/Ferncote/x"_qs;
    QCOMPARE(elsewhereRoot.currentAttachment(stored).localPath, stored.localPath);
}

void tst_Persistence::testRootIsPrivateAndFresh()
{
    // The test root is expected in the temporary directory, named after this process's id.
    const QString wanted = QDir(QDir::tempPath()).filePath(u"Wrenfield-%1"_qs.arg(QCoreApplication::applicationPid()));
    QDir(wanted).removeRecursively();
    // A leftover folder that a fresh root must not keep.
    QDir().mkpath(wanted + u"/stale"_qs);
    const QString root = Persistence::makeTestRoot();
    QCOMPARE(root, wanted);
    QVERIFY(!QFileInfo::exists(root + u"/stale"_qs));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(root).constData(), &info), 0);
    // Only the owner may read, write or enter the test root.
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QDir(root).removeRecursively();

    // A link planted under our name is not followed.
    QVERIFY(QFile::link(m_dir->path(), wanted));
    const QString other = Persistence::makeTestRoot();
    QVERIFY(other != wanted);
    QVERIFY(other.startsWith(wanted + u'-'));
    QCOMPARE(::stat(QFile::encodeName(other).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    QFile::remove(wanted);
    QDir(other).removeRecursively();
}

namespace {
// Reset before the counted writes, so only their warnings are counted.
int storeWarnings = 0;
QtMessageHandler previousHandler = nullptr;
// Counts warnings in the store's "wrenfield" category and passes every message on, so the output
// still appears.
void countStoreWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "wrenfield")
        ++storeWarnings;
    previousHandler(type, context, text);
}
} // namespace

void tst_Persistence::fullDiskKeepsOldFiles()
{
    const QString mountPoint = m_dir->path() + u"/small"_qs;
    QDir().mkpath(mountPoint);
    // A 256 KB tmpfs gives a disk that really fills; mounting needs privileges, so without them
    // the test skips.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("a small tmpfs cannot be mounted here (needs root and mount rights)");
    // Detaches the mount when the test ends, including when a check fails before the end.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

    Persistence persistence(mountPoint);
    const SavedState small = StoreFixtures::state();
    persistence.saveState(small);
    persistence.saveFolders({StoreFixtures::folder(u"acct-1"_qs, u"INBOX"_qs, FolderRole::inbox)}, u"acct-1"_qs);
    persistence.flush();
    const QByteArray stateBefore = StoreFixtures::readFile(mountPoint + u"/state.json"_qs);
    const QByteArray foldersBefore = StoreFixtures::readFile(mountPoint + u"/Mail/acct-1/folders.json"_qs);
    // The small state and folder list fit, so there are old files for the failed writes to keep.
    QVERIFY(!stateBefore.isEmpty());

    // Fill the disk, then ask for writes that cannot fit.
    StoreFixtures::writeFile(mountPoint + u"/filler"_qs, QByteArray(200 * 1024, 'f'));
    SavedState big = small;
    // Twenty thousand senders make the state larger than the space left after the filler.
    for (int i = 0; i < 20000; ++i)
        big.knownSenders.append(u"sender%1@fixture.example"_qs.arg(i));
    QList<Folder> manyFolders;
    for (int i = 0; i < 3000; ++i)
        manyFolders.append(StoreFixtures::folder(u"acct-1"_qs, u"Folder %1"_qs.arg(i), FolderRole::other));

    QSignalSpy failed(&persistence, &Persistence::writeFailed);
    storeWarnings = 0;
    previousHandler = qInstallMessageHandler(countStoreWarnings);
    persistence.saveState(big);
    // The same large state twice, then a large folder list, gives three writes that each fail.
    persistence.saveState(big);
    persistence.saveFolders(manyFolders, u"acct-1"_qs);
    persistence.flush();
    qInstallMessageHandler(previousHandler);

    QCOMPARE(StoreFixtures::readFile(mountPoint + u"/state.json"_qs), stateBefore);
    QCOMPARE(StoreFixtures::readFile(mountPoint + u"/Mail/acct-1/folders.json"_qs), foldersBefore);
    // Each failed write is signalled on its own, three in all.
    QCOMPARE(failed.size(), 3);
    // One warning per failing file, not per attempt.
    QCOMPARE(storeWarnings, 2);
    // No half-written temporary files are left to fill the disk further.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files).size(), 2);
}

void tst_Persistence::everythingWrittenIsOwnerOnly_data()
{
    QTest::addColumn<bool>("earlierRoot");
    QTest::newRow("new root") << false;
    // A root made beforehand under a umask of 022, so its folders and file start out readable by
    // everyone.
    QTest::newRow("root an earlier version left readable by all") << true;
}

// Stored mail is for its owner alone, whatever the umask: every folder 0700 and every file 0600, and a
// root made readable by an earlier version is narrowed when it opens.
void tst_Persistence::everythingWrittenIsOwnerOnly()
{
    QFETCH(bool, earlierRoot);
    const QString root = m_dir->path() + u"/Wrenfield"_qs;
    // With 022, modes taken from the umask would be 0755 for folders and 0644 for files, so only
    // modes the store sets itself pass.
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    if (earlierRoot) {
        for (const QString &folder : {u"Mail/acct"_qs, u"Bodies"_qs, u"Attachments"_qs})
            QVERIFY(QDir().mkpath(root + u'/' + folder));
        StoreFixtures::writeFile(root + u"/state.json"_qs, "{}");
    }
    {
        Persistence persistence(root);
        persistence.saveState(SavedState());
        persistence.saveFolders({}, u"acct"_qs);
        persistence.saveMessages(QList<MessageSummary>(), u"acct"_qs);
        MessageBody body;
        body.text = u"Hello"_qs;
        persistence.saveBody(body, u"acct\u0001INBOX\u00017"_qs);
        persistence.saveRaw("From: a\r\n\r\nHello", u"acct\u0001INBOX\u00017"_qs);
        persistence.flush();
    }
    QStringList wider;
    int files = 0;
    // Hidden entries are included, so a leftover temporary file would be checked too.
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The root itself is checked along with everything under it.
    QStringList paths{root};
    while (entries.hasNext())
        paths.append(entries.next());
    for (const QString &path : std::as_const(paths)) {
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        const bool folder = S_ISDIR(info.st_mode);
        files += folder ? 0 : 1;
        // Each entry with a wrong mode is listed by its path under the root with its mode in
        // octal, so a failure shows exactly which entries are too open.
        if ((info.st_mode & 0777) != (folder ? mode_t(0700) : mode_t(0600)))
            wider.append(path.mid(root.size()) + u' ' + QString::number(info.st_mode & 0777, 8));
    }
    QCOMPARE(wider, QStringList());
    // State, folders, messages, body and raw file: at least five files must have been written and
    // checked.
    QVERIFY(files >= 5);
}

QTEST_GUILESS_MAIN(tst_Persistence)
#include "tst_Persistence.moc"
