/*
 * Checks which notices UserCollections sends through its three outlet callbacks: a field told, the
 * data revision moved and the lookups revision moved, which Recorded appends in order. The telling
 * test feeds fieldValues to the ToldOnce helper, which builds one row per field from three
 * settings (empty, a value, a changed value) and plays them against recorded.fields. The revision
 * tests run a single step on fresh collections and compare the moves, and the last test covers
 * adding a sender in place.
 */
#include "UserCollections.h"

#include "ToldOnce.h"

#include <QtTest>

using Field = UserCollections::Field;
using Table = ToldOnce<UserCollections, Field>;
using Step = Table::Step;
using Steps = Table::Steps;
using Fields = QList<Field>;

// Step and Steps are QTest column types, so both need metatypes.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Steps)

// The user's collections without a store: each field is told once per real change, never for a value equal to
// the one held; what the lists read moves the data on every assignment, the workspaces the look-ups first.
class tst_UserCollections : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldOnce_data();
    void changesAreToldOnce();
    void assignmentsMoveRevisions_data();
    void assignmentsMoveRevisions();
    void sendersAddedInPlaceAreTold();
};

namespace {

using S = UserCollections;

// Collections whose outlet records, in order, the fields told and the revisions moved.
struct Recorded {
    Fields fields;
    QList<QString> moved;
    // The callbacks capture this, so a Recorded must stay where it was built; a copy's callbacks
    // would still write into the original.
    UserCollections collections{{[this](Field field) { fields.append(field); },
                                 [this] { moved.append(u"data"_qs); },
                                 [this] { moved.append(u"lookups"_qs); }}};
};

// T is deduced from the setter alone, since a braced list such as {work} deduces nothing for a
// QList<T> parameter; that lets the rows below pass plain braces.
template <typename T>
Step setting(void (S::*setter)(QList<T>), QList<T> value)
{
    return Table::setting(setter, std::move(value));
}

QList<Table::Values> fieldValues()
{
    // Each pair shares an id and differs in one member, whether name, body, accounts or pinned, so
    // the third step of a row changes one member only; labels instead grow by one.
    const MailLabel work{u"l1"_qs, u"Work"_qs, 0x3366ff};
    const MailLabel home{u"l2"_qs, u"Home"_qs, 0x30a46c};
    const SmartFolder bills{.id = u"s1"_qs, .name = u"Bills"_qs};
    const SmartFolder travel{.id = u"s1"_qs, .name = u"Travel"_qs};
    const Workspace team{u"w1"_qs, u"Team"_qs, WorkspaceTint(), {u"a1"_qs}};
    const Workspace wider{u"w1"_qs, u"Team"_qs, WorkspaceTint(), {u"a1"_qs, u"a2"_qs}};
    const Template thanks{.id = u"t1"_qs, .name = u"Thanks"_qs};
    const Template later{.id = u"t1"_qs, .name = u"Thanks"_qs, .body = u"Later"_qs};
    const Signature signedWork{u"sig-1"_qs, u"Work"_qs, u"--"_qs};
    const Signature signedHome{u"sig-1"_qs, u"Home"_qs, u"--"_qs};
    const Note note{.id = u"n1"_qs, .title = u"Flight"_qs};
    const Note pinned{.id = u"n1"_qs, .title = u"Flight"_qs, .pinned = true};
    // Each row holds its name, the field expected to be told, then the empty value, a first value
    // and a changed one.
    return {
        {"labels", Field::labels, setting(&S::setLabels, QList<MailLabel>()), setting(&S::setLabels, {work}),
         setting(&S::setLabels, {work, home})},
        {"smart folders", Field::smartFolders, setting(&S::setSmartFolders, QList<SmartFolder>()),
         setting(&S::setSmartFolders, {bills}), setting(&S::setSmartFolders, {travel})},
        {"workspaces", Field::workspaces, setting(&S::setWorkspaces, QList<Workspace>()),
         setting(&S::setWorkspaces, {team}), setting(&S::setWorkspaces, {wider})},
        {"VIPs", Field::vips, setting(&S::setVips, QList<QString>()), setting(&S::setVips, {u"ann@example.org"_qs}),
         setting(&S::setVips, {u"lee@example.org"_qs})},
        {"templates", Field::templates, setting(&S::setTemplates, QList<Template>()),
         setting(&S::setTemplates, {thanks}), setting(&S::setTemplates, {later})},
        {"signatures", Field::signatures, setting(&S::setSignatures, QList<Signature>()),
         setting(&S::setSignatures, {signedWork}), setting(&S::setSignatures, {signedHome})},
        {"notes", Field::notes, setting(&S::setNotes, QList<Note>()), setting(&S::setNotes, {note}),
         setting(&S::setNotes, {pinned})},
        {"known senders", Field::knownSenders, Table::setting(&S::setKnownSenders, QSet<QString>()),
         Table::setting(&S::setKnownSenders, QSet<QString>{u"ann@example.org"_qs}),
         Table::setting(&S::setKnownSenders, QSet<QString>{u"lee@example.org"_qs})},
    };
}

} // namespace

void tst_UserCollections::changesAreToldOnce_data()
{
    Table::addRows(fieldValues());
}

void tst_UserCollections::changesAreToldOnce()
{
    Recorded recorded;
    // Runs the row's steps on these collections, judged by the fields they record.
    Table::play(recorded.collections, recorded.fields);
}

void tst_UserCollections::assignmentsMoveRevisions_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QList<QString>>("moved");
    const QList<QString> data{u"data"_qs};
    // The initial value again: an assignment moves them as much as a change.
    QTest::newRow("labels") << setting(&S::setLabels, QList<MailLabel>()) << data;
    QTest::newRow("smart folders") << setting(&S::setSmartFolders, QList<SmartFolder>()) << data;
    QTest::newRow("workspaces") << setting(&S::setWorkspaces, QList<Workspace>())
                                << QList<QString>{u"lookups"_qs, u"data"_qs};
    QTest::newRow("VIPs") << setting(&S::setVips, QList<QString>()) << data;
    // The lists read none of these.
    QTest::newRow("templates: none") << setting(&S::setTemplates, QList<Template>()) << QList<QString>();
    QTest::newRow("signatures: none") << setting(&S::setSignatures, QList<Signature>()) << QList<QString>();
    QTest::newRow("notes: none") << setting(&S::setNotes, QList<Note>()) << QList<QString>();
    // Known senders move nothing even when the set really changes from empty.
    QTest::newRow("known senders: none") << Table::setting(&S::setKnownSenders, QSet<QString>{u"a@b.example"_qs})
                                         << QList<QString>();
    QTest::newRow("a sender added: none") << Step([](S &collections) { collections.addKnownSender(u"a@b.example"_qs); })
                                          << QList<QString>();
}

void tst_UserCollections::assignmentsMoveRevisions()
{
    QFETCH(Step, step);
    QFETCH(QList<QString>, moved);
    Recorded recorded;
    // One step on fresh collections; moved lists the revisions in the order they moved.
    step(recorded.collections);
    QCOMPARE(recorded.moved, moved);
}

void tst_UserCollections::sendersAddedInPlaceAreTold()
{
    Recorded recorded;
    recorded.collections.addKnownSender(u"ann@example.org"_qs);
    // A second add of the same address is still told, though the set keeps one entry.
    recorded.collections.addKnownSender(u"ann@example.org"_qs);
    QCOMPARE(recorded.fields, Fields(2, Field::knownSenders));
    QCOMPARE(recorded.collections.knownSenders(), QSet<QString>{u"ann@example.org"_qs});
}

QTEST_GUILESS_MAIN(tst_UserCollections)

#include "tst_UserCollections.moc"
