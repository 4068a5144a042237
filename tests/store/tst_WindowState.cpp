/*
 * Runs each WindowState field as one row of the shared ToldOnce table, where a row names a field
 * and gives two or three setter steps to walk through. The state under test is built with only a
 * notifier that records the told fields, and Table::play drives the steps against that record.
 */
#include "WindowState.h"

#include "ToldOnce.h"

#include <QtTest>

using Field = WindowState::Field;
using Table = ToldOnce<WindowState, Field>;
using Steps = Table::Steps;

// Lets a row's Steps pass through a QTest data column.
Q_DECLARE_METATYPE(Steps)

// The window's plain state without a store: each field is told once per real change, never for a value
// equal to the one held, and no other field is told with it.
class tst_WindowState : public QObject {
    Q_OBJECT

private slots:
    void changesAreToldOnce_data();
    void changesAreToldOnce();
};

namespace {

QList<Table::Values> fieldValues()
{
    using S = WindowState;
    using Text = std::optional<QString>;
    using Reply = std::optional<InlineReplyRequest>;
    // Wraps a setter and one value as a single step of the table.
    const auto setting = [](auto setter, auto value) { return Table::setting(setter, value); };
    // A bool field's row: false, then true, with no third value.
    const auto flag = [&setting](const char *name, Field field, void (S::*setter)(bool)) {
        return Table::Values{name, field, setting(setter, false), setting(setter, true), std::nullopt};
    };
    // Each non-flag row moves from none or empty to one value and then to a different one; sets
    // differ by content, such as one section against two.
    return {
        flag("wide reader open", Field::wideReaderOpen, &S::setWideReaderOpen),
        // An empty card is a card: it differs from none.
        {"inline reply", Field::inlineReply, setting(&S::setInlineReply, Reply()),
         setting(&S::setInlineReply, Reply(InlineReplyRequest{})),
         setting(&S::setInlineReply, Reply(InlineReplyRequest{.all = true, .text = u"Thanks"_qs}))},
        flag("show palette", Field::showPalette, &S::setShowPalette),
        flag("palette starts with commands", Field::paletteStartsWithCommands, &S::setPaletteStartsWithCommands),
        flag("show assistant", Field::showAssistant, &S::setShowAssistant),
        {"requested settings pane", Field::requestedSettingsPane, setting(&S::setRequestedSettingsPane, Text()),
         setting(&S::setRequestedSettingsPane, Text(u"Accounts"_qs)),
         setting(&S::setRequestedSettingsPane, Text(u"AI"_qs))},
        flag("show activity", Field::showActivity, &S::setShowActivity),
        flag("show add account", Field::showAddAccount, &S::setShowAddAccount),
        {"summary shown for", Field::showSummaryFor, setting(&S::setShowSummaryFor, Text()),
         setting(&S::setShowSummaryFor, Text(QString())), setting(&S::setShowSummaryFor, Text(u"m1"_qs))},
        {"collapsed sections", Field::collapsedSections, setting(&S::setCollapsedSections, QSet<QString>()),
         setting(&S::setCollapsedSections, QSet<QString>{u"Today"_qs}),
         setting(&S::setCollapsedSections, QSet<QString>{u"Today"_qs, u"Yesterday"_qs})},
        {"expanded accounts", Field::expandedAccounts, setting(&S::setExpandedAccounts, QSet<QString>()),
         setting(&S::setExpandedAccounts, QSet<QString>{u"acct-1"_qs}),
         setting(&S::setExpandedAccounts, QSet<QString>{u"acct-2"_qs})},
    };
}

} // namespace

void tst_WindowState::changesAreToldOnce_data()
{
    // Turns the field list into the test's rows.
    Table::addRows(fieldValues());
}

void tst_WindowState::changesAreToldOnce()
{
    QList<Field> fields;
    // A fresh state per row whose only hook appends each told field, giving play the list to
    // inspect.
    WindowState state({[&fields](Field changed) { fields.append(changed); }});
    Table::play(state, fields);
}

QTEST_GUILESS_MAIN(tst_WindowState)

#include "tst_WindowState.moc"
