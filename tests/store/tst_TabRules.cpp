#include "TabRules.h"

#include <QtTest>

#include <functional>

// Registered so these types can be test data columns.
Q_DECLARE_METATYPE(MessageSummary)
Q_DECLARE_METATYPE(InboxCategory)
Q_DECLARE_METATYPE(std::optional<MailTopic>)

// The smart inbox's tab rule without a store: the order of its rules, the senders' votes, the addresses
// written to, and which changes of a message the rule's caches must follow.
class tst_TabRules : public QObject
{
    Q_OBJECT

private slots:
    void decideTab_data();
    void decideTab();
    void votesAddUpAndTakeBack();
    void addressesWrittenTo();
    void changesCoverWhatTheRuleReads_data();
    void changesCoverWhatTheRuleReads();
};

namespace {

using Change = std::function<void(MessageSummary &)>;

// The sender is written in mixed case so that every lookup must lower-case it.
MessageSummary mail(InboxCategory category, const Change &change = {})
{
    MessageSummary message;
    message.id = u"m"_qs;
    message.accountID = u"a"_qs;
    message.folderRawPath = u"INBOX"_qs;
    message.from.email = u"Ada@X.example"_qs;
    message.subject = u"Hello"_qs;
    message.category = category;
    // The default, empty function leaves the base message as it is.
    if (change)
        change(message);
    return message;
}

// The votes of the sender's mail in these categories.
TabRules::Votes votesOf(const QList<InboxCategory> &categories)
{
    QList<MessageSummary> messages;
    for (InboxCategory category : categories)
        messages.append(mail(category));
    return TabRules::votes(messages);
}

} // namespace

void tst_TabRules::decideTab_data()
{
    // The columns hold whether Ada has a chosen tab, whether Ada was written to, her votes by
    // category, the topic returned, the expected tab, and whether the topic was asked for at all.
    QTest::addColumn<MessageSummary>("message");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("wroteTo");
    QTest::addColumn<QList<InboxCategory>>("votes");
    QTest::addColumn<std::optional<MailTopic>>("topic");
    QTest::addColumn<InboxCategory>("tab");
    QTest::addColumn<bool>("topicAsked");

    using C = InboxCategory;
    const std::optional<MailTopic> none;
    const std::optional<MailTopic> security = MailTopic::security;
    const auto code = [](MessageSummary &m) { m.code = u"123456"_qs; };
    const auto important = [](MessageSummary &m) { m.important = true; };

    // With nothing else to go on, the message keeps its category, after the topic was asked for.
    QTest::newRow("its own category") << mail(C::updates) << false << false << QList<C> {} << none << C::updates
                                      << true;
    // A chosen tab wins over a code, a security topic and a written-to sender, and the topic is
    // never asked for.
    QTest::newRow("the sender's chosen tab first")
        << mail(C::promotions, code) << true << true << QList<C> {} << security << C::social << false;
    // A code gives Primary despite two votes for Updates, and it is decided before the topic is
    // asked for.
    QTest::newRow("a code") << mail(C::promotions, code) << false << false << QList<C> { C::updates, C::updates }
                            << none << C::primary << false;
    // A security topic gives Primary over two votes for Updates.
    QTest::newRow("a security topic") << mail(C::promotions) << false << false << QList<C> { C::updates, C::updates }
                                      << security << C::primary << true;
    // Having written to the sender gives Primary over the votes.
    QTest::newRow("a sender written to") << mail(C::promotions) << false << true << QList<C> { C::updates, C::updates }
                                         << none << C::primary << true;
    // 1 of 2 votes is Primary, which is half and enough.
    QTest::newRow("votes: half primary") << mail(C::promotions) << false << false << QList<C> { C::primary, C::social }
                                         << none << C::primary << true;
    // 1 of 4 is Primary, so Social, with 2 votes, beats Updates with 1.
    QTest::newRow("votes: the most among the others")
        << mail(C::primary) << false << false << QList<C> { C::social, C::updates, C::social, C::primary } << none
        << C::social << true;
    // One vote each for Updates and Social: "social" sorts before "updates".
    QTest::newRow("votes: a tie goes to the name sorting first")
        << mail(C::primary) << false << false << QList<C> { C::updates, C::social } << none << C::social << true;
    // One vote each: "promotions" sorts before "social".
    QTest::newRow("votes: promotions before social")
        << mail(C::primary) << false << false << QList<C> { C::social, C::promotions } << none << C::promotions << true;
    // Two votes for Promotions beat the important flag.
    QTest::newRow("votes beat importance")
        << mail(C::updates, important) << false << false << QList<C> { C::promotions, C::promotions } << none
        << C::promotions << true;
    // A single vote leaves the message in its own category.
    QTest::newRow("one vote decides nothing")
        << mail(C::updates) << false << false << QList<C> { C::promotions } << none << C::updates << true;
    QTest::newRow("important mail") << mail(C::updates, important) << false << false << QList<C> {} << none
                                    << C::primary << true;
    // The important flag does not move Promotions mail.
    QTest::newRow("important promotions stay")
        << mail(C::promotions, important) << false << false << QList<C> {} << none << C::promotions << true;
}

void tst_TabRules::decideTab()
{
    QFETCH(MessageSummary, message);
    QFETCH(bool, chosen);
    QFETCH(bool, wroteTo);
    QFETCH(QList<InboxCategory>, votes);
    QFETCH(std::optional<MailTopic>, topic);
    QFETCH(InboxCategory, tab);
    QFETCH(bool, topicAsked);

    // Senders are looked up lower-cased, whatever case the mail writes them in.
    QMap<QString, InboxCategory> senderTabs { { u"bo@x.example"_qs, InboxCategory::updates } };
    if (chosen)
        senderTabs.insert(u"ada@x.example"_qs, InboxCategory::social);
    // Bo is always present, so the rows show that only Ada's entries matter.
    QSet<QString> written { u"bo@x.example"_qs };
    if (wroteTo)
        written.insert(u"ada@x.example"_qs);
    // Counts calls so that rows can prove the topic is only asked for when needed.
    int asked = 0;
    const auto topicOf = [&] {
        ++asked;
        return topic;
    };
    QCOMPARE(TabRules::decideTab(message, senderTabs, topicOf, written, votesOf(votes)), tab);
    QCOMPARE(asked > 0, topicAsked);
}

void tst_TabRules::votesAddUpAndTakeBack()
{
    // Four messages come from Ada, one differing only in case; one comes from Bo and one has no
    // sender address.
    const QList<MessageSummary> messages {
        mail(InboxCategory::primary),
        mail(InboxCategory::updates, [](MessageSummary &m) { m.important = true; }),
        mail(InboxCategory::promotions, [](MessageSummary &m) { m.important = true; }),
        mail(InboxCategory::social, [](MessageSummary &m) { m.from.email = u"ADA@x.EXAMPLE"_qs; }),
        mail(InboxCategory::social, [](MessageSummary &m) { m.from.email = u"bo@x.example"_qs; }),
        mail(InboxCategory::primary, [](MessageSummary &m) { m.from.email.clear(); }),
    };
    TabRules::Votes votes = TabRules::votes(messages);
    // The message without a sender adds no entry, leaving Ada and Bo.
    QCOMPARE(votes.keys().size(), 2);
    const TabRules::SenderVotes ada = votes.value(u"ada@x.example"_qs);
    QCOMPARE(ada.total, 4);
    // Important mail votes for Primary, except in Promotions.
    QCOMPARE(ada.primary, 2);
    QCOMPARE(ada.byCategory.value(InboxCategory::social), 1);
    QCOMPARE(ada.byCategory.value(InboxCategory::promotions), 1);
    QCOMPARE(votes.value(u"bo@x.example"_qs).total, 1);

    // Taken back in another order, every vote leaves no trace.
    for (qsizetype i = messages.size() - 1; i >= 0; --i)
        TabRules::addVote(votes, messages[i], -1);
    // Once its count reaches zero, a sender's entry is removed, so the map ends up empty.
    QVERIFY(votes.isEmpty());
}

void tst_TabRules::addressesWrittenTo()
{
    // Per account, folder paths map to roles; only "Sent" is a sent folder.
    Membership::RoleTable roles;
    roles[u"a"_qs] = { { u"INBOX"_qs, FolderRole::inbox }, { u"Sent"_qs, FolderRole::sent } };
    const auto add = [](MessageTable &table, const QString &id, const QString &folder, const QList<QString> &to,
                         const QList<QString> &cc) {
        MessageSummary message;
        message.id = id;
        message.accountID = u"a"_qs;
        message.folderRawPath = folder;
        for (const QString &address : to)
            message.to.append(MailAddress { {}, address });
        for (const QString &address : cc)
            message.cc.append(MailAddress { {}, address });
        table.insert(id, message);
    };
    MessageTable messages;
    // From Sent: Bo, in mixed case, and cc'd Cy count, while the account's own address is
    // excluded.
    add(messages, u"1"_qs, u"Sent"_qs, { u"Bo@X.example"_qs, u"me@x.example"_qs }, { u"cy@x.example"_qs });
    // An empty address adds nothing.
    add(messages, u"2"_qs, u"Sent"_qs, { QString() }, {});
    // Recipients of mail in the inbox or in a folder without a role are not counted.
    add(messages, u"3"_qs, u"INBOX"_qs, { u"dee@x.example"_qs }, {});
    add(messages, u"4"_qs, u"Elsewhere"_qs, { u"eve@x.example"_qs }, {});
    QCOMPARE(TabRules::addressesWrittenTo(messages, roles, { u"me@x.example"_qs }),
        (QSet<QString> { u"bo@x.example"_qs, u"cy@x.example"_qs }));
}

void tst_TabRules::changesCoverWhatTheRuleReads_data()
{
    // vote and tab hold the expected answers of changesVote and changesTab for the change from
    // before to after.
    QTest::addColumn<MessageSummary>("before");
    QTest::addColumn<MessageSummary>("after");
    QTest::addColumn<bool>("vote");
    QTest::addColumn<bool>("tab");

    const MessageSummary base = mail(InboxCategory::updates);
    const auto changed = [&](const Change &change) { return mail(InboxCategory::updates, change); };
    // The sender affects both the votes and the decision.
    QTest::newRow("sender") << base << changed([](MessageSummary &m) { m.from.email = u"bo@x.example"_qs; }) << true
                            << true;
    QTest::newRow("category") << base << mail(InboxCategory::promotions) << true << true;
    QTest::newRow("importance") << base << changed([](MessageSummary &m) { m.important = true; }) << true << true;
    // The lines below touch only what the decision reads; the votes stay as they were.
    QTest::newRow("code") << base << changed([](MessageSummary &m) { m.code = u"1234"_qs; }) << false << true;
    QTest::newRow("subject") << base << changed([](MessageSummary &m) { m.subject = u"Your password"_qs; }) << false
                             << true;
    QTest::newRow("preview") << base << changed([](MessageSummary &m) { m.preview = u"Your password was reset"_qs; })
                             << false << true;
    QTest::newRow("recipients") << base << changed([](MessageSummary &m) {
        m.to = { MailAddress { {}, u"c@x"_qs } };
    }) << false << true;
    QTest::newRow("copies") << base << changed([](MessageSummary &m) {
        m.cc = { MailAddress { {}, u"c@x"_qs } };
    }) << false << true;
    QTest::newRow("folder") << base << changed([](MessageSummary &m) { m.folderRawPath = u"Sent"_qs; }) << false
                            << true;
    QTest::newRow("account") << base << changed([](MessageSummary &m) { m.accountID = u"b"_qs; }) << false << true;
    // Read state, flag and labels affect neither.
    QTest::newRow("read") << base << changed([](MessageSummary &m) { m.seen = true; }) << false << false;
    QTest::newRow("flag") << base << changed([](MessageSummary &m) { m.flagged = true; }) << false << false;
    QTest::newRow("labels") << base << changed([](MessageSummary &m) { m.labelIDs = { u"L"_qs }; }) << false << false;
}

void tst_TabRules::changesCoverWhatTheRuleReads()
{
    QFETCH(MessageSummary, before);
    QFETCH(MessageSummary, after);
    QFETCH(bool, vote);
    QFETCH(bool, tab);
    QCOMPARE(TabRules::changesVote(before, after), vote);
    QCOMPARE(TabRules::changesTab(before, after), tab);
    // What the answers leave out really leaves the votes and the decision as they were.
    if (!vote)
        QCOMPARE(TabRules::votes(QList<MessageSummary> { after }), TabRules::votes(QList<MessageSummary> { before }));
    if (!tab) {
        // Without sender tabs, addresses or votes, only the message and topicOf for it decide.
        const auto decide = [](const MessageSummary &message) {
            return TabRules::decideTab(message, {}, [&] { return topicOf(message); }, {}, {});
        };
        QCOMPARE(decide(after), decide(before));
        // The topic itself must also stay the same whenever the decision is said to be unaffected.
        QCOMPARE(topicOf(after), topicOf(before));
    }
}

QTEST_GUILESS_MAIN(tst_TabRules)
#include "tst_TabRules.moc"
