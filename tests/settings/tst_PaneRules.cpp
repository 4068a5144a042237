/*
 * Checks the settings panes' controllers with no window, on the sample mailbox. Before every test
 * function and data row, init starts the shared PaneRulesFixture, and cleanup stops it afterwards.
 * A test usually writes the store's settings with changeSettings, then asks the fixture for a
 * pane's controller with rules<T>(). It checks both what the controller reports and what it wrote
 * back to the store. Each data-driven test pairs a _data function, which adds columns and rows,
 * with a body that fetches them in the same order. Static title and label helpers are called
 * directly on the controller classes.
 */
#include "Account.h"
#include "AppearanceController.h"
#include "AppSettings.h"
#include "LayoutPicker.h"
#include "MailStore.h"
#include "PaneRulesFixture.h"
#include "ReadingController.h"
#include "SettingsField.h"
#include "SidebarPaneController.h"
#include "SignaturesController.h"
#include "Signature.h"
#include "Workspace.h"

#include <QtTest>

// The rules of the Appearance, Sidebar, Reading, Composing and Signatures panes without a window, on
// the sample mailbox.
class tst_PaneRules : public QObject {
    Q_OBJECT

    PaneRulesFixture m_panes;

private slots:
    // QtTest calls this before each test function and again before each data row, so every row
    // starts from a freshly started fixture and sees no settings left by the row before.
    void init() { m_panes.start(); }
    void cleanup() { m_panes.stop(); }

    // Every named field writes the record's own field and reads it back.
    void fieldsRoundTrip()
    {
        // A fresh default AppSettings for each field, so each field's write is measured against
        // the defaults alone and nothing carries over to the next field.
        for (const SettingsField &field : SettingsField::all()) {
            AppSettings settings;
            const QVariant before = field.get(settings);
            // The new value always differs from the default. A Bool is flipped, and anything else
            // becomes 2 if it was 1, otherwise 1. For example, a default of 0 gets 1 and a default
            // of 1 gets 2.
            const QVariant other = before.typeId() == QMetaType::Bool ? QVariant(!before.toBool())
                                                                       : QVariant(before.toLongLong() == 1 ? 2 : 1);
            field.set(settings, other);
            // Proves that set changed the record at all; the field's key is the failure message,
            // so the field at fault is named.
            QVERIFY2(settings != AppSettings(), qPrintable(field.key));
            // Compared as integers so one comparison covers bool and numeric fields alike, with
            // true reading back as 1.
            QCOMPARE(field.get(settings).toLongLong(), other.toLongLong());
        }
        QVERIFY(!SettingsField::find(u"noSuchField"));
    }

    // The ring sits on the stored accent's swatch, none for another colour; a swatch writes the
    // accent alone.
    void swatches_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("ringed");
        // Each row gives the stored accent and the index of the swatch expected to carry the ring.
        // Indexes 0, 1 and 8 are the first, second and last of the nine swatches, and -1 means no
        // swatch is ringed.
        QTest::newRow("blue, the first") << 0x007AFF << 0;
        QTest::newRow("violet, the second") << 0x8B5CF6 << 1;
        QTest::newRow("grey, the last") << 0x6B7280 << 8;
        QTest::newRow("another colour") << 0x123456 << -1;
    }
    void swatches()
    {
        QFETCH(int, stored);
        QFETCH(int, ringed);
        // Each row runs twice, with customColours off and then on, to show that picking a swatch
        // writes only the accent and leaves that flag as it was stored.
        for (const bool custom : {false, true}) {
            m_panes.store().changeSettings([&](AppSettings &s) {
                s.accentHex = quint32(stored);
                s.customColours = custom;
            });
            // Fetched after the settings change on each pass, so the controller starts from this
            // pass's stored accent.
            auto appearance = m_panes.rules<AppearanceController>();
            QCOMPARE(appearance->ringedSwatch(), ringed);
            // Setting the first swatch's colour moves the ring to index 0 from wherever it was,
            // including from no ring at all.
            appearance->setAccent(0x007AFF);
            QCOMPARE(appearance->ringedSwatch(), 0);
            QCOMPARE(m_panes.store().settings().accentHex, 0x007AFFu);
            QCOMPARE(m_panes.store().settings().customColours, custom);
        }
        // Nine swatches, matching the last index 8 above. Each entry is a map whose "colour" value
        // holds a QColor.
        QCOMPARE(AppearanceController::swatches().size(), 9);
        QCOMPARE(AppearanceController::swatches().at(3).toMap().value(u"colour"_qs).value<QColor>(), QColor(239, 68, 68));
    }

    void appearanceTitles()
    {
        // Static titles, checked with no store involved: the three appearance names in this order,
        // and sample titles for text size, font and unread style.
        QCOMPARE(AppearanceController::appearances(), (QStringList{u"Light"_qs, u"Dark"_qs, u"System"_qs}));
        QCOMPARE(AppearanceController::textSizeTitle(int(TextSizeChoice::standard)), u"Default"_qs);
        QCOMPARE(AppearanceController::textSizeTitle(int(TextSizeChoice::extraLarge)), u"Extra Large"_qs);
        QCOMPARE(AppearanceController::fontTitle(true), u"Rounded"_qs);
        QCOMPARE(AppearanceController::unreadTitle(int(UnreadStyle::highlightBar)), u"A highlight with a dot and a bar"_qs);
    }

    // The appearance switch writes the field the application's appearance follows; compact comes with
    // the compact layout only.
    void appearanceAndLayout()
    {
        auto appearance = m_panes.rules<AppearanceController>();
        // The spy is attached before setValue so the changed signal is caught even if it is
        // emitted during the write; QTRY_VERIFY then waits in case it arrives later through the
        // event loop.
        QSignalSpy changed(appearance.get(), &SettingsPaneController::changed);
        appearance->setValue(u"appearance"_qs, int(AppearanceMode::dark));
        QCOMPARE(m_panes.store().settings().appearance, AppearanceMode::dark);
        QTRY_VERIFY(!changed.isEmpty());
        // values() is a map keyed by field name, with enum fields held as ints.
        QCOMPARE(appearance->values().value(u"appearance"_qs).toInt(), int(AppearanceMode::dark));
        // layouts() returns a pointer, which is checked before it is dereferenced.
        QVERIFY(appearance->layouts());
        // Choosing the compact layout switches compactMode on. Choosing focus then switches it off
        // again and also leaves the sidebar collapsed.
        appearance->layouts()->choose(int(MailLayout::compact));
        QVERIFY(m_panes.store().settings().compactMode);
        appearance->layouts()->choose(int(MailLayout::focus));
        QVERIFY(!m_panes.store().settings().compactMode);
        QVERIFY(m_panes.store().settings().sidebarCollapsed);
    }

    // Each row: the hidden list, the box switched, on or off, and the list after.
    void smartBoxes_data()
    {
        QTest::addColumn<QList<SmartBox>>("hidden");
        QTest::addColumn<SmartBox>("box");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<SmartBox>>("after");
        // A box stored twice loses both copies when shown, leaving an empty list.
        QTest::newRow("twice hidden, shown") << QList{SmartBox::codes, SmartBox::codes} << SmartBox::codes << true
                                             << QList<SmartBox>{};
        // Hiding a box appends it after the boxes already hidden.
        QTest::newRow("hidden after another") << QList{SmartBox::travel} << SmartBox::social << false
                                              << QList{SmartBox::travel, SmartBox::social};
        QTest::newRow("shown, the other stays") << QList{SmartBox::travel, SmartBox::social} << SmartBox::travel << true
                                                << QList{SmartBox::social};
        // Hiding a box that is already hidden adds no duplicate.
        QTest::newRow("hidden again, unchanged") << QList{SmartBox::social} << SmartBox::social << false
                                                 << QList{SmartBox::social};
    }
    void smartBoxes()
    {
        QFETCH(QList<SmartBox>, hidden);
        QFETCH(SmartBox, box);
        QFETCH(bool, shown);
        QFETCH(QList<SmartBox>, after);
        // The static hiddenAfter is checked on its own first. The same change made through the
        // controller must then store that same list.
        QCOMPARE(SidebarPaneController::hiddenAfter(hidden, box, shown), after);
        m_panes.store().changeSettings([&](AppSettings &s) { s.hiddenSmartBoxes = hidden; });
        auto sidebar = m_panes.rules<SidebarPaneController>();
        // The smartBoxes() rows are indexed by the enum's int value, so the row order must follow
        // SmartBox. Hidden boxes stay in the list with shown set to false.
        const QVariantMap row = sidebar->smartBoxes().at(int(box)).toMap();
        QCOMPARE(row.value(u"shown"_qs).toBool(), !hidden.contains(box));
        sidebar->showSmartBox(int(box), shown);
        QCOMPARE(m_panes.store().settings().hiddenSmartBoxes, after);
        // The first row's title is the same whatever is hidden, which shows that hiding a box
        // never removes its row.
        QCOMPARE(sidebar->smartBoxes().constFirst().toMap().value(u"title"_qs).toString(), u"Waiting on Others"_qs);
    }

    // The accounts drop-down is disabled, with its tip, while the rail shows the accounts; the stored
    // choice stays.
    void accountsWithTheRail()
    {
        // The rail is switched on with an accounts style stored, so the test can show that the
        // stored style survives while the drop-down is locked.
        m_panes.store().changeSettings([](AppSettings &s) {
            s.showRail = true;
            s.sidebarAccounts = SidebarAccountsStyle::underAllInboxes;
        });
        auto sidebar = m_panes.rules<SidebarPaneController>();
        QVERIFY(!sidebar->accountsChoosable());
        QCOMPARE(sidebar->accountsTooltip(), u"The app rail shows your accounts, so the sidebar leaves them out"_qs);
        // Turning the rail off through setValue re-enables the drop-down and clears the tip. The
        // style stored while it was locked is still there afterwards.
        sidebar->setValue(u"showRail"_qs, false);
        QVERIFY(sidebar->accountsChoosable());
        QVERIFY(sidebar->accountsTooltip().isEmpty());
        QCOMPARE(sidebar->values().value(u"sidebarAccounts"_qs).toInt(), int(SidebarAccountsStyle::underAllInboxes));
    }

    // A workspace names its accounts in order and skips ids without one.
    void workspaceNames()
    {
        // Relies on the sample mailbox holding at least two accounts.
        const QList<Account> &accounts = m_panes.store().accounts();
        QVERIFY(accounts.size() >= 2);
        Workspace workspace;
        workspace.id = u"ws-test"_qs;
        workspace.name = u"Test"_qs;
        // An unknown id sits between two real ones. The names come out in id order with the
        // unknown id dropped, so the join has no empty entry.
        workspace.accountIDs = {accounts.at(0).id, u"missing"_qs, accounts.at(1).id};
        Workspace empty;
        empty.id = u"ws-empty"_qs;
        empty.name = u"Empty"_qs;
        // A workspace whose only id is unknown still gets a row, with an empty accounts string.
        empty.accountIDs = {u"missing"_qs};
        m_panes.store().setWorkspaces({workspace, empty});
        auto sidebar = m_panes.rules<SidebarPaneController>();
        const QVariantList rows = sidebar->workspaces();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value(u"accounts"_qs).toString(), accounts.at(0).name + u", "_qs + accounts.at(1).name);
        QCOMPARE(rows.at(1).toMap().value(u"accounts"_qs).toString(), QString());
    }

    // 17 languages, or 18 with a stored code that is not listed, named from the locale data.
    void translationChoices_data()
    {
        // Seventeen languages are listed. A stored code outside that list adds one more row for
        // it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("English") << u"en"_qs << 17;
        QTest::newRow("Dutch, unlisted") << u"nl"_qs << 18;
    }
    void translationChoices()
    {
        QFETCH(QString, stored);
        QFETCH(int, count);
        m_panes.store().changeSettings([&](AppSettings &s) { s.translateTo = stored; });
        auto reading = m_panes.rules<ReadingController>();
        const QVariantList choices = reading->translationChoices();
        QCOMPARE(choices.size(), count);
        // Indexed by code so the checks below don't depend on where each choice sits in the list.
        QHash<QString, QVariantMap> byCode;
        for (const QVariant &choice : choices)
            byCode.insert(choice.toMap().value(u"code"_qs).toString(), choice.toMap());
        // The en and hinglish entries have no detail, while de shows its own name as the detail.
        QCOMPARE(byCode.value(u"en"_qs).value(u"detail"_qs).toString(), QString());
        QCOMPARE(byCode.value(u"hinglish"_qs).value(u"detail"_qs).toString(), QString());
        QCOMPARE(byCode.value(u"de"_qs).value(u"detail"_qs).toString(), u"Deutsch"_qs);
        if (count == 18) {
            // The unlisted stored code comes last, titled with its English name.
            QCOMPARE(choices.constLast().toMap().value(u"code"_qs).toString(), stored);
            QCOMPARE(choices.constLast().toMap().value(u"title"_qs).toString(), u"Dutch"_qs);
        }
        // setTranslateTo writes straight through to the store.
        reading->setTranslateTo(u"fr"_qs);
        QCOMPARE(m_panes.store().settings().translateTo, u"fr"_qs);
    }

    // Each row: the field, its value, the steps taken, the value after and its label.
    void steppers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("label");
        // Later Today is held between 1 and 8 hours, and a step past either end leaves the value
        // as it was. The label is the bare number followed by "hours", even for 1.
        QTest::newRow("later today stops at 1") << u"laterTodayHours"_qs << 1 << -1 << 1 << u"1 hours"_qs;
        QTest::newRow("later today stops at 8") << u"laterTodayHours"_qs << 8 << 1 << 8 << u"8 hours"_qs;
        QTest::newRow("later today up") << u"laterTodayHours"_qs << 3 << 1 << 4 << u"4 hours"_qs;
        // The evening hour stops at 23 going up and the morning hour stops at 5 going down. Both
        // are labelled as clock hours, such as 23:00.
        QTest::newRow("evening at 23") << u"eveningHour"_qs << 23 << 1 << 23 << u"23:00"_qs;
        QTest::newRow("evening down") << u"eveningHour"_qs << 19 << -1 << 18 << u"18:00"_qs;
        QTest::newRow("morning at 5") << u"morningHour"_qs << 5 << -1 << 5 << u"5:00"_qs;
        QTest::newRow("morning up") << u"morningHour"_qs << 8 << 1 << 9 << u"9:00"_qs;
    }
    void steppers()
    {
        QFETCH(QString, key);
        QFETCH(int, before);
        QFETCH(int, steps);
        QFETCH(int, after);
        QFETCH(QString, label);
        auto reading = m_panes.rules<ReadingController>();
        // The start value is written through the controller's own setValue, then step applies a
        // signed count; only +1 and -1 are tried here.
        reading->setValue(key, before);
        reading->step(key, steps);
        const int now = reading->values().value(key).toInt();
        QCOMPARE(now, after);
        QCOMPARE(ReadingController::stepperLabel(key, now), label);
    }

    void composeFontSize()
    {
        // The label drops the fraction: 13.5 shows as 13 pt.
        QCOMPARE(ReadingController::stepperLabel(u"composeFontSize"_qs, 13.5), u"13 pt"_qs);
        m_panes.store().changeSettings([](AppSettings &s) { s.composeFontSize = 19.5; });
        auto composing = m_panes.rules<ReadingController>();
        // From 19.5, one step reaches 20.0 and a second step stays at 20.0. The size is therefore
        // clamped at 20 instead of rising by a fixed amount to 20.5.
        composing->step(u"composeFontSize"_qs, 1);
        QCOMPARE(m_panes.store().settings().composeFontSize, 20.0);
        composing->step(u"composeFontSize"_qs, 1);
        QCOMPARE(m_panes.store().settings().composeFontSize, 20.0);
    }

    void choiceTitles()
    {
        // Zero seconds reads as Off, and any other value reads as its number of seconds followed
        // by " s".
        QCOMPARE(ReadingController::undoSendTitle(0), u"Off"_qs);
        QCOMPARE(ReadingController::undoSendTitle(15), u"15 s"_qs);
        QCOMPARE(ReadingController::markReadTitle(int(MarkReadPolicy::onLeave)), u"When I move to another message"_qs);
        QCOMPARE(ReadingController::quickReplyTitle(int(QuickReplyTarget::sender)), u"The sender"_qs);
    }

    // Add twice, delete leaving the ids named elsewhere, and one signature for every account.
    void signatures()
    {
        auto signatures = m_panes.rules<SignaturesController>();
        // Sizes are measured relative to the sample's own signatures, whatever their number.
        const qsizetype before = m_panes.store().signatures().size();
        // Nothing is being edited until a signature is added.
        QVERIFY(!signatures->editing());
        // Each add appends a "New Signature" and selects it, so the two selections differ and the
        // second one is last in the store.
        signatures->add();
        const QString first = signatures->selected();
        signatures->add();
        const QString second = signatures->selected();
        QVERIFY(first != second);
        QCOMPARE(m_panes.store().signatures().size(), before + 2);
        QCOMPARE(m_panes.store().signatures().constLast().name, u"New Signature"_qs);
        QCOMPARE(m_panes.store().signatures().at(before).name, u"New Signature"_qs);
        QVERIFY(signatures->editing());
        // The edits apply to the selected signature, the second one added, which is the last in
        // the store.
        signatures->setName(u"Work"_qs);
        signatures->setText(u"— Ann"_qs);
        signatures->setHTML(true);
        QCOMPARE(m_panes.store().signatures().constLast().name, u"Work"_qs);
        QCOMPARE(m_panes.store().signatures().constLast().text, u"— Ann"_qs);
        QVERIFY(m_panes.store().signatures().constLast().isHTML);
        // Makes the selected signature the default and the signature of every account.
        signatures->useForEveryAccount();
        QCOMPARE(m_panes.store().settings().defaultSignatureID, second);
        QVERIFY(!m_panes.store().accounts().isEmpty());
        for (const Account &account : m_panes.store().accounts())
            QCOMPARE(account.signatureID, second);
        // Deleting clears both the selection and editing. The default and the accounts' ids still
        // name the deleted signature; only the list shrinks.
        signatures->deleteSelected();
        QVERIFY(!signatures->editing());
        QVERIFY(signatures->selected().isEmpty());
        QCOMPARE(m_panes.store().signatures().size(), before + 1);
        QCOMPARE(m_panes.store().settings().defaultSignatureID, second);
        QCOMPARE(m_panes.store().accounts().constFirst().signatureID, second);
        // Nothing selected: nothing to delete or apply.
        signatures->deleteSelected();
        // With nothing selected, the second delete leaves the list as it was.
        QCOMPARE(m_panes.store().signatures().size(), before + 1);
    }
};

// Generates main for this test object. The moc include below supplies the meta-object code for a
// Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(tst_PaneRules)
#include "tst_PaneRules.moc"
