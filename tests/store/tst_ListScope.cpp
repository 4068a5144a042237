/*
 * Tests a ListScope in isolation through an outlet of three callbacks: one appends each field the
 * scope tells, the other two count how often the data and lookup revisions move.
 * changesAreToldOnce passes a table of three values per field to the ToldOnce harness together
 * with the recorded field list. assignmentsMoveRevisions applies a single setter to a fresh scope
 * and checks both counts. rules applies set-up steps, clears what they told, then applies one step
 * and compares the fields it told, in order.
 */
#include "ListScope.h"

#include "ToldOnce.h"

#include <QtTest>

using Field = ListScope::Field;
using Case = MailboxSelection::Case;
using Table = ToldOnce<ListScope, Field>;
using Step = Table::Step;
using Steps = Table::Steps;
using Fields = QList<Field>;

// Registering these types lets them serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Fields)

// What scopes the list, without a store: each field is told once per real change, the revisions move on
// every assignment of what the membership reads, and the options fall back when a mailbox is shown.
class tst_ListScope : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldOnce_data();
    void changesAreToldOnce();
    void assignmentsMoveRevisions_data();
    void assignmentsMoveRevisions();
    void rules_data();
    void rules();
};

namespace {

using Text = std::optional<QString>;

// A scope whose outlet records the fields told and counts the revisions moved.
struct Recorded {
    // Fields in the order the scope told them, duplicates kept, so a field told twice shows up
    // twice.
    Fields fields;
    // Counts calls to the second outlet callback, the data revision.
    int data = 0;
    // Counts calls to the third outlet callback, the lookup revision.
    int lookups = 0;
    // The scope is declared after the recorders so they exist before its outlet can be called. The
    // lambdas capture this, so a copied Recorded would still record into the original.
    ListScope scope{{[this](Field field) { fields.append(field); }, [this] { ++data; }, [this] { ++lookups; }}};
};

// Each row holds a name, the field, and three values that each differ from the one before. A
// setter tells its field only when the value differs from the current one.
QList<Table::Values> fieldValues()
{
    using S = ListScope;
    // A generic lambda, so every call deduces the setter's class and value type for
    // Table::setting.
    const auto setting = [](auto setter, auto value) { return Table::setting(setter, value); };
    // Optional-text fields are driven from empty, to "a", to "b".
    const auto text = [&setting](const char *name, Field field, void (S::*setter)(Text)) {
        return Table::Values{name, field, setting(setter, Text()), setting(setter, Text(u"a"_qs)),
                             setting(setter, Text(u"b"_qs))};
    };
    return {
        {"rail", Field::rail, setting(&S::setRail, RailSection::mail), setting(&S::setRail, RailSection::notes),
         setting(&S::setRail, RailSection::contacts)},
        text("workspace", Field::workspaceID, &S::setWorkspaceID),
        text("focused account", Field::focusedAccountID, &S::setFocusedAccountID),
        {"tab", Field::category, setting(&S::setCategory, InboxCategory::primary),
         setting(&S::setCategory, InboxCategory::updates), setting(&S::setCategory, InboxCategory::promotions)},
        {"all tabs", Field::allTabs, setting(&S::setAllTabs, false), setting(&S::setAllTabs, true), std::nullopt},
        {"filter", Field::filter, setting(&S::setFilter, ListFilter::none), setting(&S::setFilter, ListFilter::unread),
         setting(&S::setFilter, ListFilter::attachments)},
        text("VIP filter", Field::vipFilter, &S::setVipFilter),
    };
}

} // namespace

// One data row per entry of fieldValues.
void tst_ListScope::changesAreToldOnce_data()
{
    Table::addRows(fieldValues());
}

void tst_ListScope::changesAreToldOnce()
{
    Recorded recorded;
    // Hands the harness the scope together with the list its outlet appends to, so the harness can
    // check what each step told.
    Table::play(recorded.scope, recorded.fields);
}

void tst_ListScope::assignmentsMoveRevisions_data()
{
    // The expected counts are the exact number of outlet calls after one step on a fresh scope.
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("lookups");
    using S = ListScope;
    const auto setting = [](auto setter, auto value) { return Table::setting(setter, value); };
    // The initial value again: an assignment moves them as much as a change.
    QTest::newRow("workspace") << setting(&S::setWorkspaceID, Text()) << 1 << 1;
    // Focused account and VIP filter move only the data revision, while the workspace also moves
    // lookups.
    QTest::newRow("focused account") << setting(&S::setFocusedAccountID, Text()) << 1 << 0;
    QTest::newRow("VIP filter") << setting(&S::setVipFilter, Text()) << 1 << 0;
    QTest::newRow("workspace changed") << setting(&S::setWorkspaceID, Text(u"w"_qs)) << 1 << 1;
    // The lists key their caches on these themselves.
    QTest::newRow("rail: none") << setting(&S::setRail, RailSection::notes) << 0 << 0;
    // The tab, the all-tabs switch and the filter move neither revision, even when they really
    // change.
    QTest::newRow("tab: none") << setting(&S::setCategory, InboxCategory::social) << 0 << 0;
    QTest::newRow("all tabs: none") << setting(&S::setAllTabs, true) << 0 << 0;
    QTest::newRow("filter: none") << setting(&S::setFilter, ListFilter::unread) << 0 << 0;
}

void tst_ListScope::assignmentsMoveRevisions()
{
    QFETCH(Step, step);
    QFETCH(int, data);
    QFETCH(int, lookups);
    // A fresh scope per row, so both counts start at zero.
    Recorded recorded;
    step(recorded.scope);
    QCOMPARE(recorded.data, data);
    QCOMPARE(recorded.lookups, lookups);
}

void tst_ListScope::rules_data()
{
    QTest::addColumn<Steps>("given");
    QTest::addColumn<Step>("step");
    QTest::addColumn<Fields>("told");
    using S = ListScope;
    const auto setting = [](auto setter, auto value) { return Table::setting(setter, value); };
    // Wraps mailboxShown with the given case into a Step so it can sit in a data column.
    const auto shown = [](Case kind) { return Step([kind](S &scope) { scope.mailboxShown(kind); }); };
    const Step showMail = [](S &scope) { scope.showMail(); };
    // Non-default tab, filter and VIP filter, which the mailbox rules may reset.
    const Steps narrowed{setting(&S::setCategory, InboxCategory::social), setting(&S::setFilter, ListFilter::unread),
                         setting(&S::setVipFilter, Text(u"v"_qs))};

    // Order matters: category is told before allTabs is switched off.
    QTest::newRow("another tab leaves all tabs") << Steps{setting(&S::setAllTabs, true)}
                                                 << setting(&S::setCategory, InboxCategory::social)
                                                 << Fields{Field::category, Field::allTabs};
    // Only allTabs is told, so primary must be the tab a fresh scope starts on.
    QTest::newRow("the tab shown leaves all tabs") << Steps{setting(&S::setAllTabs, true)}
                                                   << setting(&S::setCategory, InboxCategory::primary)
                                                   << Fields{Field::allTabs};
    // The filter and the VIP filter fall back, but the social tab stays.
    QTest::newRow("the unified inbox keeps the tab") << narrowed << shown(Case::allInboxes)
                                                     << Fields{Field::filter, Field::vipFilter};
    QTest::newRow("an account's inbox keeps the tab") << narrowed << shown(Case::accountInbox)
                                                      << Fields{Field::filter, Field::vipFilter};
    // For a folder the tab also falls back, and it is told after both filters.
    QTest::newRow("a folder goes back to primary") << narrowed << shown(Case::folder)
                                                   << Fields{Field::filter, Field::vipFilter, Field::category};
    // On a fresh scope every option is already at its fallback, so showing a folder tells nothing.
    QTest::newRow("plain options stay untold") << Steps{} << shown(Case::folder) << Fields{};
    QTest::newRow("the mail section comes up") << Steps{setting(&S::setRail, RailSection::notes)} << showMail
                                               << Fields{Field::rail};
    // A fresh scope already shows the mail section, so showMail tells nothing.
    QTest::newRow("the mail section shown stays") << Steps{} << showMail << Fields{};
}

void tst_ListScope::rules()
{
    QFETCH(Steps, given);
    QFETCH(Step, step);
    QFETCH(Fields, told);
    Recorded recorded;
    for (const Step &setUp : given)
        setUp(recorded.scope);
    // Drops what the set-up steps told, so only the step under test is compared.
    recorded.fields.clear();
    step(recorded.scope);
    // QCOMPARE on the lists checks order and duplicates as well as membership.
    QCOMPARE(recorded.fields, told);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_ListScope)

#include "tst_ListScope.moc"
