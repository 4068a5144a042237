/*
 * Tests the menu-bar popup model against a real MailStore in a fresh temporary directory per test.
 * The application's services are replaced by lambdas that record each request in m_asked, and the
 * clock is fixed at clockNow. Each test fills the store through fill() or oneAccountStore and sets
 * sign-in codes through upkeep(). It then reads MenuBarModel's rows or calls its actions, and
 * compares the store and the recorded requests. The label and placement helpers are checked as
 * plain static functions, and popupClicks loads the popup's QML through ViewDriver and clicks its
 * named items.
 */
#include "KitFonts.h"
#include "MailStore.h"
#include "MenuBarExtra.h"
#include "MenuBarLabel.h"
#include "MenuBarModel.h"
#include "OneAccountStore.h"
#include "ViewDriver.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The statically linked QML modules are imported here so that the inline QML in popupClicks can
// resolve "import Wren.App".
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_AppPlugin)

namespace {

// A fixed clock in seconds: services.now returns it, and every message and code date counts back
// from it, so relative texts such as "3 minutes ago" stay the same on every run.
constexpr double clockNow = 1'800'000'000;

// A compact spec for one test message; the defaults make it unread and primary, so rows spell out
// only what differs.
struct Mail {
    const char *id;
    const char *folder;
    int minutesAgo;
    bool seen = false;
    InboxCategory category = InboxCategory::primary;
};

MessageSummary message(const Mail &mail)
{
    MessageSummary value;
    value.id = QString::fromLatin1(mail.id);
    value.accountID = u"a"_qs;
    value.folderRawPath = QString::fromLatin1(mail.folder);
    value.messageID = value.id + u"@sender.example"_qs;
    // One sender per message: the smart tab then follows the message's own category.
    value.from = MailAddress{u"Sender "_qs + value.id, value.id + u"@sender.example"_qs};
    value.subject = u"About "_qs + value.id;
    // Minutes are scaled to seconds in double arithmetic, so a larger minutesAgo always means an
    // older date.
    value.date = clockNow - mail.minutesAgo * 60.0;
    value.seen = mail.seen;
    value.category = mail.category;
    return value;
}

// Builds a sign-in code whose sender is derived from the message text; its date defaults to one
// minute before clockNow.
SignInCode code(const QString &message, std::optional<QString> digits, std::optional<QString> link = std::nullopt,
                double date = clockNow - 60)
{
    return {message, u"Sender "_qs + message, std::move(digits), std::move(link), date};
}

// What the popup asked of the application.
struct Asked {
    // The number of times the main window was asked for.
    int mainWindow = 0;
    // Each text handed to the clipboard service, in call order.
    QStringList copied;
    QList<QUrl> opened;
    // The number of quit requests.
    int quits = 0;
};

} // namespace

// Both types are registered so QTest::addColumn and QFETCH can carry lists of them in data-driven
// rows.
Q_DECLARE_METATYPE(Mail)
Q_DECLARE_METATYPE(SignInCode)

// The menu-bar extra against a real store: which rows the popup lists and what their clicks do, the
// tray label, where the popup goes; then the popup driven by clicks in an offscreen window.
class tst_MenuBar : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The model holds a reference to this store, so the store must outlive it (see cleanup).
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<MenuBarModel> m_model;
    Asked m_asked;

    // Replaces the store's contents with the given mails in one account "a". It then adds a Sent
    // folder, copied from that account's first folder, so that mails filed under "Sent" land in a
    // folder with the sent role.
    void fill(const QList<Mail> &mails)
    {
        MessageTable messages;
        for (const Mail &mail : mails)
            messages.insert(QString::fromLatin1(mail.id), message(mail));
        oneAccountStore(*m_store, messages);
        QHash<QString, QList<Folder>> folders = m_store->folders();
        // Copying an existing folder keeps its account fields, and only the path and role are
        // changed below.
        Folder sent = folders[u"a"_qs].first();
        sent.rawPath = sent.path = u"Sent"_qs;
        sent.role = FolderRole::sent;
        folders[u"a"_qs].append(sent);
        // The whole folder hash is written back, because folders() returned a copy.
        m_store->setFolders(folders);
    }
    // The IDs of the model's mail rows, in the order the model lists them.
    QStringList latestIDs() const
    {
        QStringList ids;
        for (const MenuBarModel::MailRow &row : m_model->mails())
            ids.append(row.id);
        return ids;
    }

private slots:
    // Fonts are installed once for the whole run, before any test renders a label or the popup.
    void initTestCase() { KitFonts::install(); }

    // Each test gets a new directory, store and model, so no mail, codes or recorded requests
    // carry over between tests.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<MailStore>(m_dir->path());
        m_asked = Asked();
        MenuBarModel::Services services;
        services.openMainWindow = [this] { ++m_asked.mainWindow; };
        services.copy = [this](const QString &text) { m_asked.copied.append(text); };
        services.openUrl = [this](const QUrl &url) { m_asked.opened.append(url); };
        services.quit = [this] { ++m_asked.quits; };
        services.now = [] { return clockNow; };
        // The model is built last, once the store exists and the services have been filled in.
        m_model = std::make_unique<MenuBarModel>(*m_store, std::move(services));
        // Starts each test from an empty one-account store with a Sent folder.
        fill({});
        // The sample mailbox's codes go with its mail.
        m_store->upkeep().setSignInCodes({});
    }
    // Teardown runs in reverse order of construction: the model refers to the store, and the store
    // lives in the directory.
    void cleanup()
    {
        m_model.reset();
        m_store.reset();
        m_dir.reset();
    }

    // Only inbox mail under the primary tab, of any age and read state, newest first, at most five.
    void latestMail_data()
    {
        QTest::addColumn<QList<Mail>>("mails");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("none") << QList<Mail>{} << QStringList{};
        // Minutes ago 30, 1 and 10 sort to new, mid, old; read state filters nothing out.
        QTest::newRow("newest first, read or not")
            << QList<Mail>{{"old", "INBOX", 30, true}, {"new", "INBOX", 1}, {"mid", "INBOX", 10, true}}
            << QStringList{u"new"_qs, u"mid"_qs, u"old"_qs};
        QTest::newRow("other tabs and folders stay out")
            << QList<Mail>{{"kept", "INBOX", 50},
                           {"updates", "INBOX", 1, false, InboxCategory::updates},
                           {"promotion", "INBOX", 2, false, InboxCategory::promotions},
                           {"sent", "Sent", 3},
                           {"archived", "Archive", 4},
                           {"trashed", "Trash", 5}}
            << QStringList{u"kept"_qs};
        QTest::newRow("five of seven")
            << QList<Mail>{{"m1", "INBOX", 1}, {"m2", "INBOX", 2}, {"m3", "INBOX", 3}, {"m4", "INBOX", 4},
                           {"m5", "INBOX", 5}, {"m6", "INBOX", 6}, {"m7", "INBOX", 7}}
            << QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs};
        // Inserted as b, c, a with equal dates but listed as a, b, c, so ties follow the store's
        // order rather than the order of insertion.
        QTest::newRow("equal dates keep the store's order")
            << QList<Mail>{{"b", "INBOX", 5}, {"c", "INBOX", 5}, {"a", "INBOX", 5}}
            << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    }
    void latestMail()
    {
        QFETCH(QList<Mail>, mails);
        QFETCH(QStringList, listed);
        fill(mails);
        QCOMPARE(latestIDs(), listed);
    }

    // What a mail row says: the sender's display text, the subject, the list date and the read state;
    // mail-derived text is handed on as it is, never trimmed or interpreted.
    void mailRowTexts()
    {
        // The sender has markup, an HTML entity and a right-to-left override character, and the
        // subject has an image tag; all must reach the row unchanged.
        MessageSummary hostile = message({"x", "INBOX", 5});
        hostile.from = MailAddress{u"<b>Boss</b> &amp; \u202eevil"_qs, u"boss@sender.example"_qs};
        hostile.subject = u"<img src=https://tracker.example/p.png>"_qs;
        // oneAccountStore is called directly rather than fill(), because no Sent folder is needed;
        // y is read and older than x.
        oneAccountStore(*m_store, {{u"x"_qs, hostile}, {u"y"_qs, message({"y", "INBOX", 9, true})}});
        const QList<MenuBarModel::MailRow> rows = m_model->mails();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, hostile.from.name);
        QCOMPARE(rows[0].email, hostile.from.email);
        QCOMPARE(rows[0].subject, hostile.subject);
        QVERIFY(rows[0].unread);
        QVERIFY(!rows[1].unread);
        QVERIFY(!rows[0].date.isEmpty());

        // Marking x seen must show on the next mails() call without rebuilding the model.
        m_store->setSeen({u"x"_qs}, true, false);
        QVERIFY(!m_model->mails()[0].unread);
    }

    void unreadCount()
    {
        // An empty store still yields a count text rather than an empty string.
        QCOMPARE(m_model->unreadText(), u"0 unread"_qs);
        // Only a is unread in the inbox: b is read, and c is unread but archived, so the count is
        // 1.
        fill({{"a", "INBOX", 1}, {"b", "INBOX", 2, true}, {"c", "Archive", 3}});
        QCOMPARE(m_model->unreadCount(), 1);
        QCOMPARE(m_model->unreadText(), u"1 unread"_qs);
    }

    // The newest five codes in the store's order; the right-hand text is the code, "Open link" or "Copied".
    void codeRows_data()
    {
        QTest::addColumn<QList<SignInCode>>("codes");
        QTest::addColumn<QStringList>("trailing");
        QTest::newRow("none") << QList<SignInCode>{} << QStringList{};
        QTest::newRow("code and link")
            << QList<SignInCode>{code(u"m1"_qs, u"482913"_qs), code(u"m2"_qs, std::nullopt, u"https://bank.example/in"_qs)}
            << QStringList{u"482913"_qs, u"Open link"_qs};
        // Seven codes with digits 100001 to 100007 and equal dates; the first five in the store's
        // order are expected.
        QList<SignInCode> seven;
        for (int i = 1; i <= 7; ++i)
            seven.append(code(u"m"_qs + QString::number(i), QString::number(100000 + i)));
        QTest::newRow("five of seven") << seven
                                       << QStringList{u"100001"_qs, u"100002"_qs, u"100003"_qs, u"100004"_qs, u"100005"_qs};
    }
    void codeRows()
    {
        QFETCH(QList<SignInCode>, codes);
        QFETCH(QStringList, trailing);
        m_store->upkeep().setSignInCodes(codes);
        QStringList shown;
        for (const MenuBarModel::CodeRow &row : m_model->codes())
            shown.append(row.trailing);
        QCOMPARE(shown, trailing);
    }

    void codeDates_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("when");
        // A date in the future is clamped to "now" instead of showing a negative age.
        QTest::newRow("a minute in the future") << clockNow + 60 << u"now"_qs;
        QTest::newRow("this moment") << clockNow << u"now"_qs;
        // 200 seconds is 3.33 minutes and is shown as 3, so the text rounds down.
        QTest::newRow("three minutes ago") << clockNow - 200 << u"3 minutes ago"_qs;
        // 7205 seconds is a little over two hours and is shown as 2 hours.
        QTest::newRow("two hours ago") << clockNow - 2 * 3600 - 5 << u"2 hours ago"_qs;
        QTest::newRow("a day ago") << clockNow - 86400 << u"yesterday"_qs;
    }
    void codeDates()
    {
        QFETCH(double, date);
        QFETCH(QString, when);
        m_store->upkeep().setSignInCodes({code(u"m"_qs, u"1234"_qs, std::nullopt, date)});
        QCOMPARE(m_model->codes().first().when, when);
    }

    // A click copies exactly the code and moves "Copied" there; a link-only entry opens a web link and
    // copies nothing; anything else does nothing.
    void codeClicks()
    {
        // The second code keeps its inner space. The file URL and the text that is not a URL are
        // link-only entries that must open nothing.
        const QList<SignInCode> codes{code(u"m1"_qs, u"482913"_qs), code(u"m2"_qs, u"555 111"_qs),
                                      code(u"m3"_qs, std::nullopt, u"https://bank.example/in?t=1"_qs),
                                      code(u"m4"_qs, std::nullopt, u"file:///etc/passwd"_qs),
                                      code(u"m5"_qs, std::nullopt, u"not a url at all"_qs)};
        m_store->upkeep().setSignInCodes(codes);
        m_model->activateCode(codes[0].id());
        QCOMPARE(m_asked.copied, QStringList{u"482913"_qs});
        QCOMPARE(m_model->codes()[0].trailing, u"Copied"_qs);
        QVERIFY(m_model->codes()[0].copied);

        m_model->activateCode(codes[1].id());
        QCOMPARE(m_asked.copied.last(), u"555 111"_qs);
        // The "Copied" mark moves to the latest copied row, and the earlier row shows its code
        // again.
        QCOMPARE(m_model->codes()[0].trailing, u"482913"_qs);
        QCOMPARE(m_model->codes()[1].trailing, u"Copied"_qs);

        m_model->activateCode(codes[2].id());
        QCOMPARE(m_asked.opened, QList<QUrl>{QUrl(u"https://bank.example/in?t=1"_qs)});
        // Opening a link changes nothing about the copied state, which still points at the second
        // code.
        QCOMPARE(m_model->copied(), codes[1].id());

        // A file-scheme link, a non-URL link and an unknown ID must each be ignored without
        // recording a request.
        for (const QString &id : {codes[3].id(), codes[4].id(), u"gone"_qs})
            m_model->activateCode(id);
        QCOMPARE(m_asked.opened.size(), 1);
        QCOMPARE(m_asked.copied.size(), 2);
    }

    // A mail row shows its message in the main window; a message gone meanwhile still opens the window.
    void mailClicks()
    {
        // Opening b focuses it in the store and asks for the main window once.
        fill({{"a", "INBOX", 1}, {"b", "INBOX", 2}});
        m_model->openMessage(u"b"_qs);
        QCOMPARE(m_store->focusedID(), std::optional<QString>(u"b"_qs));
        QCOMPARE(m_asked.mainWindow, 1);
        // An unknown ID leaves the previous focus in place but still brings up the main window.
        m_model->openMessage(u"gone"_qs);
        QCOMPARE(m_store->focusedID(), std::optional<QString>(u"b"_qs));
        QCOMPARE(m_asked.mainWindow, 2);
    }

    // The footer's commands: the window, the command table's check for mail, the normal quit.
    void footer()
    {
        // Marking the only account as a demo account makes checkMail report through a toast with
        // the sample-mail message.
        Account sample = m_store->accounts().first();
        sample.isDemo = true;
        m_store->setAccounts({sample});
        m_model->checkMail();
        QVERIFY(m_store->toast());
        QCOMPARE(m_store->toast()->message, u"Sample mail is up to date"_qs);
        m_model->openMainWindow();
        m_model->quit();
        QCOMPARE(m_asked.mainWindow, 1);
        QCOMPARE(m_asked.quits, 1);
    }

    void label_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<bool>("pill");
        // With no unread mail, the tooltip is just the name and no pill is drawn.
        QTest::newRow("none") << 0 << u"Wrenfield"_qs << false;
        QTest::newRow("one") << 1 << u"Wrenfield \u00b7 1 unread"_qs << true;
        QTest::newRow("many") << 1234 << u"Wrenfield \u00b7 1234 unread"_qs << true;
    }
    void label()
    {
        QFETCH(int, unread);
        QFETCH(QString, toolTip);
        QFETCH(bool, pill);
        QCOMPARE(MenuBarLabel::toolTip(unread), toolTip);
        // The label is rendered at 32 pixels in black, so the pixel checked below lies inside the
        // pill's area.
        const QImage image = MenuBarLabel::image(unread, Qt::black, 32);
        QCOMPARE(image.size(), QSize(32, 32));
        // The pill's rim at the bottom right corner; the icon alone leaves it clear.
        QCOMPARE(qAlpha(image.pixel(31, 24)) > 128, pill);
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("origin");
        // The popup's right edge lines up with the icon's: 1500 + 24 - 320 gives x = 1204.
        QTest::newRow("top bar: below, right edges aligned") << QRect(1500, 0, 24, 24) << QPoint() << QPoint(1204, 30);
        QTest::newRow("bottom panel: above") << QRect(1500, 1056, 24, 24) << QPoint() << QPoint(1204, 652);
        // 10 + 24 - 320 is negative, so x is clamped to the screen's left edge, 0.
        QTest::newRow("near the left edge: kept on screen") << QRect(10, 0, 24, 24) << QPoint() << QPoint(0, 30);
        QTest::newRow("no icon geometry: at the pointer") << QRect() << QPoint(800, 5) << QPoint(481, 30);
    }
    void placement()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, origin);
        // The popup is 320 by 400 on a screen whose usable area starts below a 30-pixel bar.
        const QRect placed = MenuBarExtra::placement(icon, QSize(320, 400), QRect(0, 30, 1920, 1050), pointer);
        QCOMPARE(placed, QRect(origin, QSize(320, 400)));
    }

    // The popup as a user meets it: sections and texts as plain text, then clicks on a code, a mail
    // row and the footer, checked against what the store and the application saw.
    void popupClicks()
    {
        // A sender name with markup must appear literally, not rendered as bold.
        MessageSummary hostile = message({"x", "INBOX", 5});
        hostile.from = MailAddress{u"<b>Boss</b>"_qs, u"boss@sender.example"_qs};
        oneAccountStore(*m_store, {{u"x"_qs, hostile}, {u"y"_qs, message({"y", "INBOX", 9, true})}});
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/"_qs);
        // A bare window sized to the content's height; the model is a required property given when
        // the window is created.
        const QByteArray qml = "import QtQuick\nimport Wren.App\nWindow { id: w; required property MenuBarModel menu\n"
                               "width: 320; height: content.height\n"
                               "MenuBarContent { id: content; model: w.menu } }";
        std::unique_ptr<QQuickWindow> window = ViewDriver::show(engine, qml, {{u"menu"_qs, QVariant::fromValue(m_model.get())}});
        QVERIFY(window);
        // The codes section stays hidden while the store has no codes, because init cleared them.
        QVERIFY(!ViewDriver::item(*window, u"menuBarCodes")->isVisible());
        QCOMPARE(ViewDriver::item(*window, u"menuBarUnread")->property("text").toString(), u"1 unread"_qs);
        const QQuickItem *sender = ViewDriver::item(*window, u"mailSender");
        QCOMPARE(sender->property("text").toString(), u"<b>Boss</b>"_qs);
        QCOMPARE(sender->property("textFormat").toInt(), int(Qt::PlainText));

        m_store->upkeep().setSignInCodes({code(u"x"_qs, u"271828"_qs)});
        // QTRY waits for the bound view to pick up the new codes before they are clicked.
        QTRY_VERIFY(ViewDriver::item(*window, u"menuBarCodes")->isVisible());
        QVERIFY(ViewDriver::click(*window, QString(u"codeRow:x271828"_qs)));
        QCOMPARE(m_asked.copied, QStringList{u"271828"_qs});
        // The trailing text switches to "Copied" through the model's change, so it is polled
        // rather than read at once.
        QTRY_COMPARE(ViewDriver::item(*window, u"codeTrailing")->property("text").toString(), u"Copied"_qs);

        // Clicking the read mail y focuses it and asks for the main window.
        QVERIFY(ViewDriver::click(*window, QString(u"mailRow:y"_qs)));
        QCOMPARE(m_store->focusedID(), std::optional<QString>(u"y"_qs));
        QCOMPARE(m_asked.mainWindow, 1);

        // The footer's open and quit items are each counted separately by the recording services.
        QVERIFY(ViewDriver::click(*window, u"menuBarOpen"));
        QCOMPARE(m_asked.mainWindow, 2);
        QVERIFY(ViewDriver::click(*window, u"menuBarQuit"));
        QCOMPARE(m_asked.quits, 1);
    }
};

// Creates the application object and runs every private slot, calling init and cleanup around
// each; the moc include is needed because the class is declared in this source file.
QTEST_MAIN(tst_MenuBar)
#include "tst_MenuBar.moc"
