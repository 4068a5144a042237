/*
 * Tests FolderDiscovery's role detection and its building of a folder list. listed() makes a
 * ListedFolder from a raw name, used for both of its first two fields, plus flags and a "/"
 * delimiter by default; summary() reduces a built list to "rawPath=role" strings so a whole list
 * compares at once. The rows show that special-use flags outrank names, each role but inbox goes
 * to one folder, unselectable mailboxes are dropped, and role folders are sorted ahead of the
 * others.
 */
#include "FolderDiscovery.h"

#include <QTest>

// Needed so FolderRole can serve as a QTest column type.
Q_DECLARE_METATYPE(FolderRole)

namespace {

IMAPClient::ListedFolder listed(const QString &raw, QSet<QString> flags = {}, const QString &delimiter = u"/"_qs)
{
    return {raw, raw, delimiter, flags};
}

QStringList summary(const QList<Folder> &folders)
{
    QStringList out;
    for (const Folder &f : folders)
        out.append(f.rawPath + u'=' + rawValue(f.role));
    return out;
}

} // namespace

// Roles from special-use flags and from names, and the folder list built from a mailbox listing.
class tst_FolderDiscovery : public QObject {
    Q_OBJECT
private slots:
    void roleFromName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FolderRole>("role");
        QTest::newRow("inbox any case") << u"Inbox"_qs << FolderRole::inbox;
        // Inbox is recognised only as the whole name, never as its last piece.
        QTest::newRow("inbox only as the whole name") << u"Archive/Inbox"_qs << FolderRole::other;
        // Otherwise the piece after the last "/" decides: Projects/Archive is archive,
        // Archive/2024 is not.
        QTest::newRow("last piece") << u"Projects/Archive"_qs << FolderRole::archive;
        QTest::newRow("archive subfolder") << u"Archive/2024"_qs << FolderRole::other;
        // Only "/" splits a name here, whatever the listing's delimiter.
        QTest::newRow("dot is no separator") << u"INBOX.Sent"_qs << FolderRole::other;
        QTest::newRow("German sent") << u"Gesendet"_qs << FolderRole::sent;
        // An e followed by a combining accent still matches the accented name.
        QTest::newRow("decomposed accent") << u"Envoye\u0301s"_qs << FolderRole::sent;
        QTest::newRow("Russian trash") << u"Корзина"_qs << FolderRole::trash;
        QTest::newRow("all mail is archive by name") << u"[Gmail]/All Mail"_qs << FolderRole::archive;
        QTest::newRow("junk e-mail") << u"Junk E-mail"_qs << FolderRole::spam;
        QTest::newRow("trailing slash dropped") << u"Drafts/"_qs << FolderRole::drafts;
        QTest::newRow("nothing matches") << u"Receipts"_qs << FolderRole::other;
    }
    void roleFromName()
    {
        QFETCH(QString, name);
        QFETCH(FolderRole, role);
        QCOMPARE(FolderDiscovery::roleFromName(name), role);
    }

    void roleFromFlags()
    {
        QCOMPARE(FolderDiscovery::roleFromFlags({u"\\sent"_qs, u"\\trash"_qs}), FolderRole::sent);
        QCOMPARE(FolderDiscovery::roleFromFlags({u"\\allmail"_qs}), FolderRole::all);
        QCOMPARE(FolderDiscovery::roleFromFlags({u"\\starred"_qs}), FolderRole::flagged);
        // A flag that names no role gives no role at all, not other.
        QCOMPARE(FolderDiscovery::roleFromFlags({u"\\hasnochildren"_qs}), std::nullopt);
    }

    void folders_data()
    {
        QTest::addColumn<QList<IMAPClient::ListedFolder>>("listing");
        QTest::addColumn<bool>("gmail");
        QTest::addColumn<QStringList>("expected");
        // The flagged mailbox takes sent, so the one named Sent becomes other; roles sort ahead,
        // so it comes last.
        QTest::newRow("flagged mailbox claims before a named one")
            << QList{listed(u"Sent"_qs), listed(u"Sent Messages"_qs, {u"\\sent"_qs})} << false
            << QStringList{u"Sent Messages=sent"_qs, u"Sent=other"_qs};
        // Both names mean trash but only one folder keeps the role.
        QTest::newRow("one trash among two names")
            << QList{listed(u"Trash"_qs), listed(u"Deleted Items"_qs)} << false
            << QStringList{u"Trash=trash"_qs, u"Deleted Items=other"_qs};
        // \archive and \all both lead to archive, which only one folder keeps.
        QTest::newRow("archive and all: one archive")
            << QList{listed(u"Archive"_qs, {u"\\archive"_qs}), listed(u"Everything"_qs, {u"\\all"_qs})} << false
            << QStringList{u"Archive=archive"_qs, u"Everything=other"_qs};
        // Inbox is the one role two folders may share.
        QTest::newRow("two inboxes keep the role")
            << QList{listed(u"INBOX"_qs), listed(u"Inbox"_qs)} << false
            << QStringList{u"INBOX=inbox"_qs, u"Inbox=inbox"_qs};
        QTest::newRow("noselect and nonexistent left out")
            << QList{listed(u"[Gmail]"_qs, {u"\\noselect"_qs}), listed(u"Gone"_qs, {u"\\nonexistent"_qs}),
                     listed(u"INBOX"_qs)}
            << false << QStringList{u"INBOX=inbox"_qs};
        QTest::newRow("flagged view stays as other off Gmail")
            << QList{listed(u"Flagged"_qs, {u"\\flagged"_qs})} << false << QStringList{u"Flagged=other"_qs};
        // On Gmail \all becomes archive, the Important and Starred views and the \noselect parent
        // are left out.
        QTest::newRow("Gmail's own folders")
            << QList{listed(u"[Gmail]"_qs, {u"\\noselect"_qs}), listed(u"[Gmail]/All Mail"_qs, {u"\\all"_qs}),
                     listed(u"[Gmail]/Important"_qs, {u"\\important"_qs}),
                     listed(u"[Gmail]/Starred"_qs, {u"\\flagged"_qs}),
                     listed(u"[Gmail]/Sent Mail"_qs, {u"\\sent"_qs}), listed(u"INBOX"_qs)}
            << true << QStringList{u"[Gmail]/All Mail=archive"_qs, u"[Gmail]/Sent Mail=sent"_qs, u"INBOX=inbox"_qs};
        // Role folders Archive, INBOX, Trash first, then others by lower-cased path, which puts
        // clients before Receipts.
        QTest::newRow("role folders first, each group by lower-cased path")
            << QList{listed(u"Trash"_qs), listed(u"Archive"_qs), listed(u"INBOX"_qs), listed(u"Receipts"_qs),
                     listed(u"clients"_qs)}
            << false
            << QStringList{u"Archive=archive"_qs, u"INBOX=inbox"_qs, u"Trash=trash"_qs, u"clients=other"_qs,
                           u"Receipts=other"_qs};
    }
    void folders()
    {
        QFETCH(QList<IMAPClient::ListedFolder>, listing);
        QFETCH(bool, gmail);
        QFETCH(QStringList, expected);
        // No earlier folders are passed, so every counter starts from zero.
        QCOMPARE(summary(FolderDiscovery::folders(listing, {}, u"a"_qs, gmail)), expected);
    }

    // Counters cross a refresh by raw path only; a renamed mailbox starts from zero.
    void countersCarryOver()
    {
        Folder old;
        old.accountID = u"a"_qs;
        old.rawPath = u"Work"_qs;
        old.role = FolderRole::archive;
        old.unread = 3;
        old.total = 9;
        old.uidValidity = 77;
        old.uidNext = 10;
        old.modSeq = 12;
        // The same old folder is passed twice; only Work matches it by raw path, Work2 does not.
        const QList<Folder> made = FolderDiscovery::folders({listed(u"Work"_qs), listed(u"Work2"_qs)}, {old, old},
                                                            u"a"_qs, false);
        QCOMPARE(made.size(), 2);
        // The role is not carried over: Work is named as other afresh.
        QCOMPARE(made[0].role, FolderRole::other);
        QCOMPARE((std::tuple{made[0].unread, made[0].total, made[0].uidValidity, made[0].uidNext, made[0].modSeq}),
                 (std::tuple{std::int64_t(3), std::int64_t(9), 77u, 10u, std::uint64_t(12)}));
        QCOMPARE((std::tuple{made[1].total, made[1].uidValidity, made[1].modSeq}),
                 (std::tuple{std::int64_t(0), 0u, std::uint64_t(0)}));
    }

    void visibleGmailLabels()
    {
        // Matching is case-sensitive: INBOX and \Inbox go, lowercase inbox stays beside Work.
        QCOMPARE(FolderDiscovery::visibleGmailLabels({u"\\Inbox"_qs, u"INBOX"_qs, u"[Gmail]/Sent Mail"_qs,
                                                      u"Important"_qs, u"Starred"_qs, u"Work"_qs, u"inbox"_qs}),
                 (QStringList{u"Work"_qs, u"inbox"_qs}));
    }
};

QTEST_GUILESS_MAIN(tst_FolderDiscovery)
#include "tst_FolderDiscovery.moc"
