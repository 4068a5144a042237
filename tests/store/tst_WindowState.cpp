#include "WindowState.h"

#include <QtTest>

#include <functional>

using Field = WindowState::Field;
using Step = std::function<void(WindowState &)>;
using Steps = QList<Step>;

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

// One field's setter with its default and one or two other values (a switch has only one).
struct FieldValues {
    const char *name;
    Field field;
    Step initial;
    Step first;
    std::optional<Step> second;
};

template<typename T>
Step setting(void (WindowState::*setter)(T), T value)
{
    return [setter, value](WindowState &state) { (state.*setter)(value); };
}

QList<FieldValues> fieldValues()
{
    using S = WindowState;
    using Text = std::optional<QString>;
    using Reply = std::optional<InlineReplyRequest>;
    const auto flag = [](const char *name, Field field, void (S::*setter)(bool)) {
        return FieldValues{name, field, setting(setter, false), setting(setter, true), std::nullopt};
    };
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
    QTest::addColumn<Field>("field");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("told");
    for (const FieldValues &values : fieldValues()) {
        const QByteArray name(values.name);
        QTest::newRow(name + ": the initial value again") << values.field << Steps{values.initial} << 0;
        QTest::newRow(name + ": changed") << values.field << Steps{values.first} << 1;
        QTest::newRow(name + ": the same value twice") << values.field << Steps{values.first, values.first} << 1;
        QTest::newRow(name + ": changed and back") << values.field << Steps{values.first, values.initial} << 2;
        if (values.second)
            QTest::newRow(name + ": changed twice") << values.field << Steps{values.first, *values.second} << 2;
    }
}

void tst_WindowState::changesAreToldOnce()
{
    QFETCH(Field, field);
    QFETCH(Steps, steps);
    QFETCH(int, told);
    QList<Field> fields;
    WindowState state({[&fields](Field changed) { fields.append(changed); }});
    for (const Step &step : steps)
        step(state);
    QCOMPARE(fields, QList<Field>(told, field));
}

QTEST_GUILESS_MAIN(tst_WindowState)

#include "tst_WindowState.moc"
