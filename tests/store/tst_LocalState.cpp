#include "LocalState.h"

#include <QtTest>

using Field = LocalState::Field;

// Local message state without a store: which fields of a summary follow its entry, which messages a change
// reaches (the copies of one mail in its account, never the rest of its conversation, never another
// account's copy), what a change keeps and asks for when it finds nothing, and the placeholders' ids.
class tst_LocalState : public QObject {
    Q_OBJECT

private slots:
    void mirror_data();
    void mirror();
    void update_data();
    void update();
    void unsnooze();
    void pending_data();
    void pending();
};

namespace {

MessageSummary mail(const QString &id, const QString &accountID, const QString &messageID,
                    const QString &folder = u"INBOX"_qs)
{
    MessageSummary message;
    message.id = id;
    message.accountID = accountID;
    message.messageID = messageID;
    message.folderRawPath = folder;
    return message;
}

// The part over a table of its own, which the outlet writes as the store does, writing down what it is told.
struct Local {
    MessageTable messages;
    QStringList put;
    QList<Field> told;
    int saves = 0;
    LocalState part{{messages},
                    {[this](Field field) { told.append(field); },
                     [this](const QString &accountID, const QString &messageID) {
                         QList<QString> ids;
                         for (const MessageSummary &message : messages.values()) {
                             if (message.accountID == accountID && message.messageID == messageID)
                                 ids.append(message.id);
                         }
                         std::sort(ids.begin(), ids.end());
                         return ids;
                     },
                     [this](const MessageSummary &message) {
                         put.append(message.id);
                         messages.insert(message.id, message);
                     },
                     [this] { ++saves; }}};

    // One mail in two folders of account "a" and in account "b"; a reply to it in "a"'s inbox; two mails of
    // "a" without a Message-ID.
    Local()
    {
        MessageSummary reply = mail(u"reply"_qs, u"a"_qs, u"reply@x.example"_qs);
        reply.inReplyTo = u"m@x.example"_qs;
        reply.references = {u"m@x.example"_qs};
        for (const MessageSummary &message :
             {mail(u"inbox"_qs, u"a"_qs, u"m@x.example"_qs), mail(u"archive"_qs, u"a"_qs, u"m@x.example"_qs, u"Archive"_qs),
              mail(u"other"_qs, u"b"_qs, u"m@x.example"_qs), reply, mail(u"bare1"_qs, u"a"_qs, QString()),
              mail(u"bare2"_qs, u"a"_qs, QString())})
            messages.insert(message.id, message);
    }
};

// A summary whose every mirrored field says something.
MessageSummary marked()
{
    MessageSummary message = mail(u"inbox"_qs, u"a"_qs, u"m@x.example"_qs);
    message.labelIDs = {u"old"_qs};
    message.pinned = true;
    message.needsReply = true;
    message.snoozedUntil = 1000;
    message.category = InboxCategory::social;
    return message;
}

} // namespace

void tst_LocalState::mirror_data()
{
    QTest::addColumn<std::optional<LocalMeta>>("entry");
    QTest::addColumn<MessageSummary>("expected");
    QTest::newRow("no entry: the summary stays") << std::optional<LocalMeta>() << marked();

    MessageSummary cleared = marked();
    cleared.labelIDs.clear();
    cleared.pinned = false;
    cleared.snoozedUntil.reset();
    QTest::newRow("an empty entry clears labels, pin and snooze; needs-reply and tab stay the message's own")
        << std::optional<LocalMeta>(LocalMeta()) << cleared;

    LocalMeta chosen;
    chosen.labels = {u"new"_qs};
    chosen.needsReply = false;
    chosen.snoozedUntil = 2000;
    chosen.category = InboxCategory::promotions;
    MessageSummary following = marked();
    following.labelIDs = {u"new"_qs};
    following.pinned = false;
    following.needsReply = false;
    following.snoozedUntil = 2000;
    following.category = InboxCategory::promotions;
    QTest::newRow("the user's choices replace the message's own") << std::optional<LocalMeta>(chosen) << following;
}

void tst_LocalState::mirror()
{
    QFETCH(std::optional<LocalMeta>, entry);
    QFETCH(MessageSummary, expected);
    Local local;
    if (entry)
        local.part.setEntries({{LocalState::key(marked()), *entry}});
    MessageSummary applied = marked();
    local.part.apply(applied);
    QCOMPARE(applied, expected);
    // Looking an entry up creates none.
    QCOMPARE(local.part.entry(marked()), entry.value_or(LocalMeta()));
    QCOMPARE(local.part.entries().size(), entry ? 1 : 0);
}

void tst_LocalState::update_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("put");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("pinned");
    QTest::newRow("the copy in another folder follows; another account's copy and the reply do not")
        << QStringList{u"inbox"_qs} << QStringList{u"inbox"_qs, u"archive"_qs} << QStringList{u"a|m@x.example"_qs}
        << QStringList{u"archive"_qs, u"inbox"_qs};
    QTest::newRow("from the other copy: the same entry")
        << QStringList{u"archive"_qs} << QStringList{u"archive"_qs, u"inbox"_qs} << QStringList{u"a|m@x.example"_qs}
        << QStringList{u"archive"_qs, u"inbox"_qs};
    QTest::newRow("the other account's copy: its own entry, alone")
        << QStringList{u"other"_qs} << QStringList{u"other"_qs} << QStringList{u"b|m@x.example"_qs}
        << QStringList{u"other"_qs};
    QTest::newRow("no Message-ID: keyed by id, a look-alike does not follow")
        << QStringList{u"bare1"_qs} << QStringList{u"bare1"_qs} << QStringList{u"a|bare1"_qs}
        << QStringList{u"bare1"_qs};
    QTest::newRow("an unknown id is passed over") << QStringList{u"gone"_qs, u"reply"_qs} << QStringList{u"reply"_qs}
                                                  << QStringList{u"a|reply@x.example"_qs} << QStringList{u"reply"_qs};
    QTest::newRow("no id found: nothing changes, a save is still asked")
        << QStringList{u"gone"_qs} << QStringList() << QStringList() << QStringList();
    QTest::newRow("no ids at all") << QStringList() << QStringList() << QStringList() << QStringList();
}

void tst_LocalState::update()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, put);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, pinned);
    Local local;
    local.part.update(ids, [](LocalMeta &meta, MessageSummary &message) {
        meta.pinned = true;
        message.pinned = true;
    });
    QCOMPARE(local.put, put);
    QCOMPARE(local.part.entries().keys(), keys);
    QStringList nowPinned;
    for (const MessageSummary &message : local.messages.values()) {
        if (message.pinned)
            nowPinned.append(message.id);
    }
    nowPinned.sort();
    QCOMPARE(nowPinned, pinned);
    QCOMPARE(local.saves, 1);
    // Told once for each message found.
    QCOMPARE(local.told, QList<Field>(ids.size() - ids.count(u"gone"_qs), Field::entries));

    // A change back to the absent-entry values keeps the entry, and the copies follow it back.
    local.part.update(ids, [](LocalMeta &meta, MessageSummary &message) {
        meta.pinned = false;
        message.pinned = false;
    });
    QCOMPARE(local.part.entries().keys(), keys);
    for (const LocalMeta &meta : local.part.entries())
        QCOMPARE(meta, LocalMeta());
    for (const MessageSummary &message : local.messages.values())
        QVERIFY2(!message.pinned, qPrintable(message.id));
    QCOMPARE(local.saves, 2);
}

// Only the snooze of the listed mail goes (its copy in another folder with it); its other choices stay, and
// the snooze of mail not listed is kept.
void tst_LocalState::unsnooze()
{
    Local local;
    local.part.update({u"inbox"_qs, u"reply"_qs}, [](LocalMeta &meta, MessageSummary &message) {
        meta.snoozedUntil = 5000;
        meta.pinned = true;
        message.snoozedUntil = 5000;
        message.pinned = true;
    });
    local.part.unsnooze({u"inbox"_qs});
    for (const QString &id : {u"inbox"_qs, u"archive"_qs}) {
        QVERIFY2(!local.messages.value(id).snoozedUntil, qPrintable(id));
        QVERIFY2(local.messages.value(id).pinned, qPrintable(id));
    }
    QCOMPARE(local.messages.value(u"reply"_qs).snoozedUntil, std::optional<double>(5000));
    LocalMeta kept;
    kept.pinned = true;
    QCOMPARE(local.part.entry(local.messages.value(u"inbox"_qs)), kept);
    QCOMPARE(local.saves, 2);
}

void tst_LocalState::pending_data()
{
    QTest::addColumn<QSet<QString>>("before");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<QSet<QString>>("after");
    QTest::addColumn<bool>("told");
    const QSet<QString> one{u"p1"_qs};
    QTest::newRow("a placeholder joins") << QSet<QString>() << u"p1"_qs << true << one << true;
    QTest::newRow("joining again is still told") << one << u"p1"_qs << true << one << true;
    QTest::newRow("a placeholder leaves") << one << u"p1"_qs << false << QSet<QString>() << true;
    QTest::newRow("one never there leaves: nothing told") << one << u"p2"_qs << false << one << false;
}

void tst_LocalState::pending()
{
    QFETCH(QSet<QString>, before);
    QFETCH(QString, id);
    QFETCH(bool, joins);
    QFETCH(QSet<QString>, after);
    QFETCH(bool, told);
    Local local;
    local.part.setPendingIDs(before);
    local.told.clear();
    local.part.setPending(id, joins);
    QCOMPARE(local.part.pendingIDs(), after);
    QCOMPARE(local.told, told ? QList<Field>{Field::pendingIDs} : QList<Field>());
    // The whole set is told only when it differs.
    local.told.clear();
    local.part.setPendingIDs(after);
    QVERIFY(local.told.isEmpty());
    QVERIFY(local.put.isEmpty());
    QCOMPARE(local.saves, 0);
}

QTEST_GUILESS_MAIN(tst_LocalState)
#include "tst_LocalState.moc"
