/*
 * Checks the MessageRowText helpers that decide what a message row shows: the sender line, the
 * excerpt, account ink and bar colours, chip lists, the background key and the account bar. The
 * table-driven slots parse "Name <address>" strings with address() into a ListItem and compare one
 * helper's output with the expected value. chips and bars build a ListFixture store and change its
 * settings or accounts between checks, so each later assertion depends on the changes made before
 * it.
 */
#include "ListFixture.h"
#include "MessageRowText.h"
#include "AccountNames.h"
#include "StoreFixtures.h"
#include "WorkspaceTintColors.h"

#include <QtTest>

// What a row says: the sender line, the excerpt, the account colours, the second line's chips and the
// background rule.
class tst_MessageRowText : public QObject {
    Q_OBJECT

private:
    static MailAddress address(const QString &text)
    {
        const qsizetype open = text.indexOf(u'<');
        return MailAddress{text.left(open).trimmed(), text.mid(open + 1).chopped(1)};
    }

private slots:
    void senderLine_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("participants");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        // The expected line keeps full display names for sent mail, and an unnamed address shows
        // its part before the @.
        QTest::newRow("sent") << "sent" << QStringList{u"Support Team <s@x.example>"_qs, u"<ops@x.example>"_qs} << 1 << none << "To Support Team, ops";
        QTest::newRow("sent to nobody") << "sent" << none << 1 << none << "To ";
        // Sent mail with no recipients ends in a bare space, while a draft with none shows an
        // ellipsis.
        QTest::newRow("draft to nobody") << "drafts" << none << 1 << none << "Draft to …";
        // Only the first recipient appears in a draft's line.
        QTest::newRow("draft") << "drafts" << QStringList{u"<bo@x.example>"_qs, u"<cy@x.example>"_qs} << 1 << none << "Draft to bo";
        // With a count of 1 the participants are not used; the expected name is the fixture
        // message's own sender.
        QTest::newRow("single message") << "inbox" << none << 1
            << QStringList{u"Support Team <s@x.example>"_qs, u"Billing Desk <b@x.example>"_qs} << "Ada Sender";
        // Names are cut to first names, and "Support" from two people appears once.
        QTest::newRow("repeated first name counts once") << "inbox" << none << 3
            << QStringList{u"Support Team <s@x.example>"_qs, u"Billing Desk <b@x.example>"_qs, u"Support Staff <t@x.example>"_qs}
            << "Support, Billing";
        QTest::newRow("three of five people") << "inbox" << none << 5
            << QStringList{u"Ann A <a@x.example>"_qs, u"Bo B <b@x.example>"_qs, u"Cy C <c@x.example>"_qs,
                           u"Di D <d@x.example>"_qs, u"Ed E <e@x.example>"_qs}
            << "Ann, Bo, Cy";
        // The uppercase address still matches the user's account, so it is dropped, and the
        // expected line is the same as for a single message.
        QTest::newRow("the user's own address dropped in any case") << "inbox" << none << 2
            << QStringList{u"Me <NOOR1@fixture.example>"_qs, u"Support Team <s@x.example>"_qs} << "Ada Sender";
        QTest::newRow("archive behaves as inbox") << "archive" << none << 2
            << QStringList{u"Ann A <a@x.example>"_qs, u"Bo B <b@x.example>"_qs} << "Ann, Bo";
    }

    void senderLine()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, to);
        QFETCH(int, count);
        QFETCH(QStringList, participants);
        QFETCH(QString, expected);
        ListFixture fixture;
        MailStore &store = fixture.store();
        // Maps the role column's text to the FolderRole passed to senderLine.
        const QHash<QString, FolderRole> roles{{u"sent"_qs, FolderRole::sent}, {u"drafts"_qs, FolderRole::drafts},
                                               {u"inbox"_qs, FolderRole::inbox}, {u"archive"_qs, FolderRole::archive}};
        ListItem item;
        item.message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, 0);
        // The fixture message's recipients are cleared so that only the table's addresses count.
        item.message.to.clear();
        for (const QString &text : to)
            item.message.to.append(address(text));
        item.count = count;
        for (const QString &text : participants)
            item.participants.append(address(text));
        // Ownership of an address is decided by the store's account directory through the
        // callback.
        QCOMPARE(MessageRowText::senderLine(item, roles[role], [&](const MailAddress &a) { return store.accountDirectory().isMine(a); }), expected);
    }

    void previewText_data()
    {
        QTest::addColumn<bool>("lastFromMe");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single message by the user") << true << 1 << "Hi" << "Hi";
        // The "You: " prefix needs both the last message from the user and more than one message.
        QTest::newRow("conversation the user answered last") << true << 2 << "Hi" << "You: Hi";
        // An empty excerpt yields a single space.
        QTest::newRow("no excerpt") << false << 1 << "" << " ";
    }

    void previewText()
    {
        QFETCH(bool, lastFromMe);
        QFETCH(int, count);
        QFETCH(QString, preview);
        QFETCH(QString, expected);
        ListItem item;
        item.lastFromMe = lastFromMe;
        item.count = count;
        item.message.preview = preview;
        QCOMPARE(MessageRowText::previewText(item), expected);
    }

    void accountColours_data()
    {
        QTest::addColumn<int>("colorIndex");
        QTest::addColumn<int>("tint");
        QTest::newRow("0") << 0 << int(WorkspaceTint::blue);
        QTest::newRow("4") << 4 << int(WorkspaceTint::pink);
        // Index 10 wraps around to green, while negative indexes fall back to blue instead of
        // wrapping.
        QTest::newRow("10 wraps to green") << 10 << int(WorkspaceTint::green);
        QTest::newRow("-1 is blue") << -1 << int(WorkspaceTint::blue);
        QTest::newRow("-5 is blue") << -5 << int(WorkspaceTint::blue);
    }

    void accountColours()
    {
        QFETCH(int, colorIndex);
        QFETCH(int, tint);
        Account account = StoreFixtures::account(u"a"_qs);
        account.colorIndex = colorIndex;
        QCOMPARE(MessageRowText::accountInk(account), WorkspaceTintColors::ink(WorkspaceTint(tint)));
        AppSettings settings;
        // With default settings the bar stays blue whatever the account; customColours switches it
        // to the account's ink, but a null account is still blue.
        QCOMPARE(MessageRowText::barColor(settings, &account), MessageRowText::blue);
        settings.customColours = true;
        QCOMPARE(MessageRowText::barColor(settings, &account), WorkspaceTintColors::ink(WorkspaceTint(tint)));
        QCOMPARE(MessageRowText::barColor(settings, nullptr), MessageRowText::blue);
    }

    void chips()
    {
        ListFixture fixture;
        MailStore &store = fixture.store();
        store.setLabels({MailLabel{u"l1"_qs, u"Work"_qs, 0x30A46C}, MailLabel{u"l2"_qs, u"Home"_qs, 0x112233},
                         MailLabel{u"l3"_qs, u"Later"_qs, 0x445566}});
        ListItem item;
        item.message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, 0);
        item.message.subject = u"Your invoice"_qs;
        item.message.needsReply = true;
        item.message.important = true;
        item.message.isNewSender = true;
        // "gone" matches no label in the store, while l2 and l3 do.
        item.message.labelIDs = {u"gone"_qs, u"l2"_qs, u"l3"_qs};
        item.message.gmailLabels = {u"Receipts"_qs, u"Other"_qs};
        auto titlesOf = [](const QList<MessageRowText::Chip> &chips) {
            QStringList list;
            for (const MessageRowText::Chip &chip : chips)
                list.append(chip.title);
            return list;
        };
        auto titles = [&] { return titlesOf(MessageRowText::lineTwoChips(item, store)); };
        // Not a Gmail account: no "Important"; a missing label still takes one of the two places.
        QCOMPARE(titles(), (QStringList{u"Needs Reply"_qs, u"New sender"_qs, u"Receipt"_qs, u"Home"_qs, u"Receipts"_qs}));
        // The wide row keeps only the needs-reply and topic chips.
        QCOMPARE(titlesOf(MessageRowText::wideChips(item, store)), (QStringList{u"Needs Reply"_qs, u"Receipt"_qs}));
        // Index 3 is the Home chip, whose colour comes from the label's 0x112233 value.
        QCOMPARE(MessageRowText::lineTwoChips(item, store)[3].color, QColor(0x11, 0x22, 0x33));
        // Index 2 is the topic chip, whose tooltip prefixes the topic with "About: ".
        QCOMPARE(MessageRowText::lineTwoChips(item, store)[2].tooltip, u"About: Receipt"_qs);
        store.changeSettings([](AppSettings &settings) {
            settings.showLabelsInList = false;
            settings.askAboutNewSenders = false;
        });
        // With both settings off, the labels, the topic chip and the new-sender chip are all gone
        // from both lists.
        QCOMPARE(titles(), QStringList{u"Needs Reply"_qs});
        QCOMPARE(titlesOf(MessageRowText::wideChips(item, store)), QStringList{u"Needs Reply"_qs});
        QList<Account> accounts = store.accounts();
        accounts[0].provider = ProviderKind::gmail;
        store.setAccounts(accounts);
        // Once the account is Gmail, the message's important flag adds an "Important" chip.
        QCOMPARE(titles(), (QStringList{u"Needs Reply"_qs, u"Important"_qs}));
    }

    void background_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unread under dot") << true << false << int(UnreadStyle::dot) << "";
        QTest::newRow("unread under highlight") << true << false << int(UnreadStyle::dotAndHighlight) << "unread";
        QTest::newRow("unread under bar") << true << false << int(UnreadStyle::highlightBar) << "unread";
        // Selection takes precedence over unread.
        QTest::newRow("selected wins") << true << true << int(UnreadStyle::highlightBar) << "selection";
        QTest::newRow("read") << false << false << int(UnreadStyle::highlightBar) << "";
    }

    void background()
    {
        QFETCH(bool, unread);
        QFETCH(bool, selected);
        QFETCH(int, style);
        QFETCH(QString, expected);
        ListItem item;
        item.unreadInThread = unread;
        QCOMPARE(MessageRowText::background(item, selected, UnreadStyle(style)), expected);
    }

    void bars()
    {
        ListFixture fixture(2);
        MailStore &store = fixture.store();
        ListItem item;
        item.message = StoreFixtures::message(u"acct-1"_qs, u"INBOX"_qs, 1, 0);
        // Two accounts: every row of a known account, in its ink; emphasised only unread under the bar.
        MessageRowText::Bar bar = MessageRowText::standardBar(item, store);
        QVERIFY(bar.shown);
        QVERIFY(bar.wideShown);
        QVERIFY(!bar.emphasised);
        // Expected tooltip is the first account's short name, a middle dot, then its address.
        QCOMPARE(bar.tooltip, u"Work · noor1@fixture.example"_qs.replace(u"Work"_qs, shortName(store.accounts()[0], store.accounts())));
        item.message.accountID = u"unknown"_qs;
        // A row whose account is not in the store gets no bar.
        QVERIFY(!MessageRowText::standardBar(item, store).shown);
        // One account: a bar only on unread rows under the bar style.
        ListFixture single;
        item.message.accountID = u"acct-1"_qs;
        item.unreadInThread = true;
        // With one account and default settings, an unread row still has no bar.
        QVERIFY(!MessageRowText::standardBar(item, single.store()).shown);
        single.store().changeSettings([](AppSettings &settings) { settings.unreadStyle = UnreadStyle::highlightBar; });
        bar = MessageRowText::standardBar(item, single.store());
        QVERIFY(bar.shown);
        QVERIFY(bar.emphasised);
        // The wide row draws account bars only to tell several accounts apart.
        QVERIFY(!bar.wideShown);
        // customColours is off by default, so the bar is blue rather than the account ink.
        QCOMPARE(bar.color, MessageRowText::blue);
    }
};

QTEST_GUILESS_MAIN(tst_MessageRowText)
#include "tst_MessageRowText.moc"
