/*
 * Checks the drop-down rows that ReaderMenus builds in the reader: the translate-language list and
 * the menu for a mail address. Language rows are compared item by item against
 * TranslateLanguages::all(), and picking a row hands its language to the callback. Address rows
 * are checked for titles, kinds, icons and the one destructive row. Each address action is then
 * run against a MailStore in a temporary folder, with a recording composer and a clipboard
 * callback, to show it changes only its own target.
 */
#include "ComposerWindows.h"
#include "MailStore.h"
#include "ReaderMenus.h"
#include "TranslateLanguages.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(MailAddress)

namespace {

// Records each compose request in opened instead of opening a window; the store and the outgoing
// message arguments are ignored.
class ComposerRecorder final : public ComposerWindows {
public:
    QList<ComposeRequest> opened;
    void open(const ComposeRequest &request, MailStore &, const std::optional<OutgoingMessage> &) override
    {
        opened.append(request);
    }
};

// Finds the first row with the given title by a linear search, or returns nullptr when none
// matches.
const DropItem *row(const QList<DropItem> &rows, const QString &title)
{
    for (const DropItem &item : rows)
        if (item.title == title)
            return &item;
    return nullptr;
}

} // namespace

class tst_ReaderMenus : public QObject
{
    Q_OBJECT

private slots:
    void languageRows_data();
    void languageRows();
    void languageChoice();
    void addressRows_data();
    void addressRows();
    void addressChoices_data();
    void addressChoices();
};

void tst_ReaderMenus::languageRows_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("checked");
    QTest::newRow("listed code") << u"fr"_qs << u"French"_qs;
    // A short code such as zh checks the listed language it belongs to, Chinese.
    QTest::newRow("short code of a listed language") << u"zh"_qs << u"Chinese"_qs;
    // The setting hinglish checks the Hinglish row, and the Hindi row stays unchecked.
    QTest::newRow("Hinglish, not Hindi") << u"hinglish"_qs << u"Hinglish"_qs;
    // nl is not among the listed languages, so no row is checked while every language is still
    // listed.
    QTest::newRow("unlisted language checks nothing") << u"nl"_qs << QString();
}

// A header, then every language once in the list's order with its flag; the native name only where it
// differs, one row checked at most.
void tst_ReaderMenus::languageRows()
{
    QFETCH(QString, setting);
    QFETCH(QString, checked);
    // A callback that does nothing is enough, since only the shape of the rows is checked here.
    const QList<DropItem> rows = ReaderMenus::languageRows(setting, [](const TranslateLanguage &) {});
    const QList<TranslateLanguage> &languages = TranslateLanguages::all();
    // One header plus one row per language, so row i+1 holds language i.
    QCOMPARE(rows.size(), languages.size() + 1);
    QCOMPARE(rows.first().kind, DropItem::Kind::header);
    QCOMPARE(rows.first().title, u"Translate into"_qs);
    QStringList checkedTitles;
    for (qsizetype i = 0; i < languages.size(); ++i) {
        const DropItem &item = rows.at(i + 1);
        QCOMPARE(item.kind, DropItem::Kind::action);
        QCOMPARE(item.title, languages.at(i).name);
        QCOMPARE(item.detail, languages.at(i).native == languages.at(i).name ? std::nullopt
                                                                             : std::optional(languages.at(i).native));
        QVERIFY(item.glyph && item.glyph->type == DropItem::Glyph::Type::flag);
        QCOMPARE(item.glyph->name, languages.at(i).flag);
        QVERIFY(item.enabled && item.action);
        if (item.checked)
            checkedTitles.append(item.title);
    }
    QCOMPARE(checkedTitles, checked.isEmpty() ? QStringList() : QStringList{checked});
    // English's native name equals its name, so its row has no detail.
    QVERIFY(!row(rows, u"English"_qs)->detail);
}

void tst_ReaderMenus::languageChoice()
{
    QString picked;
    const QList<DropItem> rows
        = ReaderMenus::languageRows(u"en"_qs, [&picked](const TranslateLanguage &language) { picked = language.code; });
    // Running the German row's action passes German to the callback, whose code is de; the en
    // setting only decides which row is checked.
    row(rows, u"German"_qs)->action();
    QCOMPARE(picked, u"de"_qs);
}

void tst_ReaderMenus::addressRows_data()
{
    QTest::addColumn<MailAddress>("address");
    QTest::addColumn<bool>("vip");
    QTest::addColumn<QStringList>("titles");
    // The rows after the header: two copy actions, then an empty title for the divider.
    const QStringList copy{u"Copy Address"_qs, u"Copy Name and Address"_qs, QString()};
    QTest::newRow("named, not a VIP")
        << MailAddress{u"Mara Lind"_qs, u"mara@lind.example"_qs} << false
        << QStringList{u"mara@lind.example"_qs} + copy
               + QStringList{u"New Message"_qs, u"Search Mail from Mara"_qs, u"Add to VIPs"_qs, QString(),
                             u"Block Mara Lind"_qs};
    // The search and block rows name the sender. For Mara Lind, search uses the first word, Mara,
    // and block uses the full name. With no name both use the local part, Ops.
    QTest::newRow("VIP in other case, no name")
        << MailAddress{QString(), u"Ops@Lind.example"_qs} << true
        << QStringList{u"Ops@Lind.example"_qs} + copy
               + QStringList{u"New Message"_qs, u"Search Mail from Ops"_qs, u"Remove from VIPs"_qs, QString(),
                             u"Block Ops"_qs};
}

// Nine rows in a fixed order: the address as header, two copies, a divider, writing, searching, the VIP
// row as the store stands when the menu opens, a divider and the destructive block.
void tst_ReaderMenus::addressRows()
{
    QFETCH(MailAddress, address);
    QFETCH(bool, vip);
    QFETCH(QStringList, titles);
    QTemporaryDir root;
    MailStore store(root.path() + u"/root"_qs);
    if (vip)
        store.organiser().toggleVIP(address.email.toLower());
    const QList<DropItem> rows = ReaderMenus::addressRows(address, store, [](const QString &) {});
    QStringList seen;
    for (const DropItem &item : rows)
        seen.append(item.title);
    QCOMPARE(seen, titles);
    using Kind = DropItem::Kind;
    const QList<Kind> kinds{Kind::header, Kind::action, Kind::action, Kind::divider, Kind::action,
                            Kind::action, Kind::action, Kind::divider, Kind::action};
    QStringList icons;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).kind, kinds.at(i));
        // Only the ninth row, Block, is destructive.
        QCOMPARE(rows.at(i).destructive, i == 8);
        icons.append(rows.at(i).glyph ? rows.at(i).glyph->name : QString());
    }
    QCOMPARE(icons, (QStringList{QString(), u"copy-01"_qs, u"user"_qs, QString(), u"mail-add-01"_qs, u"search-01"_qs,
                                 u"star"_qs, QString(), u"user-block-01"_qs}));
}

void tst_ReaderMenus::addressChoices_data()
{
    QTest::addColumn<MailAddress>("address");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("copied");
    const MailAddress named{u"Mara Lind"_qs, u"mara@lind.example"_qs};
    const MailAddress bare{QString(), u"ops@lind.example"_qs};
    // Positions index the rows as built: 1 and 2 copy, 4 writes a message, 5 searches, 6 toggles
    // VIP and 8 blocks. Rows 0, 3 and 7 are the header and dividers.
    QTest::newRow("copy address") << named << 1 << u"mara@lind.example"_qs;
    QTest::newRow("copy name and address") << named << 2 << u"Mara Lind <mara@lind.example>"_qs;
    // Without a name, copying name and address copies just the address.
    QTest::newRow("copy name and address without a name") << bare << 2 << u"ops@lind.example"_qs;
    QTest::newRow("new message") << named << 4 << QString();
    QTest::newRow("search") << named << 5 << QString();
    QTest::newRow("VIP") << named << 6 << QString();
    QTest::newRow("block") << named << 8 << QString();
}

// Each row does its one thing to the clipboard or the store and nothing else.
void tst_ReaderMenus::addressChoices()
{
    QFETCH(MailAddress, address);
    QFETCH(int, position);
    QFETCH(QString, copied);
    QTemporaryDir root;
    MailStore store(root.path() + u"/root"_qs);
    // The test keeps its own reference to the recorder so it can read opened after giving it to
    // the store.
    auto composers = std::make_shared<ComposerRecorder>();
    store.setComposerWindows(composers);
    // The search text is read before the menu is built, so the test can show that every row except
    // search leaves it alone.
    const QString searchBefore = store.searchText();
    QStringList clipboard;
    const QList<DropItem> rows
        = ReaderMenus::addressRows(address, store, [&clipboard](const QString &text) { clipboard.append(text); });
    rows.at(position).action();
    QCOMPARE(clipboard, copied.isEmpty() ? QStringList() : QStringList{copied});
    QCOMPARE(composers->opened.size(), position == 4 ? 1 : 0);
    if (position == 4) {
        QCOMPARE(composers->opened.first().kind, ComposeRequest::Kind::new_);
        // The new message is addressed to the plain form of the address and carries no message id.
        QCOMPARE(composers->opened.first().to, address.plain());
        QVERIFY(!composers->opened.first().messageID);
    }
    QCOMPARE(store.searchText(), position == 5 ? u"from:"_qs + address.email : searchBefore);
    QCOMPARE(store.vips().contains(address.email), position == 6);
    QCOMPARE(store.organiser().isBlocked(address.email), position == 8);
}

QTEST_GUILESS_MAIN(tst_ReaderMenus)
#include "tst_ReaderMenus.moc"
