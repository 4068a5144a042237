/*
 * Tests RecipientFieldLogic bound to the "to" row of one new composer on a MailStore. It feeds in
 * text, keys and focus changes as the QML field would, then reads back the row's addresses, the
 * typed text, the selected chip, the highlight and the suggestion list. The addresses live in the
 * ComposerSession, so setChips writes through the session while chips() reads the logic's
 * addresses. Which row's list is open is kept by the session in listOpen and shared by all rows.
 * init composes one message and focuses the field, and cleanup takes the pieces down in reverse.
 */
#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "MailStore.h"
#include "RecipientFieldLogic.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// A recipient row's rules on the sample mailbox: what typing, pasting, leaving the field and each
// key do to the chips, the typed text, the selection and the suggestion list.
class tst_RecipientFieldLogic : public QObject {
    Q_OBJECT
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::shared_ptr<ComposerRegistry> m_registry;
    std::unique_ptr<ComposerSession> m_session;
    std::unique_ptr<RecipientFieldLogic> m_field;

    QStringList chips() const
    {
        QStringList emails;
        // An address with no name is shown as its bare email, and a named one through plain(),
        // which the data spells "Name <email>".
        for (const MailAddress &address : m_field->addresses())
            emails << (address.name.isEmpty() ? address.email : address.plain());
        return emails;
    }
    void setChips(const QStringList &emails)
    {
        QList<MailAddress> addresses;
        for (const QString &email : emails)
            addresses.append(MailAddress{QString(), email});
        // The names are empty, so chips() shows these as bare emails.
        m_session->setRecipients(u"to"_qs, addresses);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        m_registry = std::make_shared<ComposerRegistry>();
        m_store->setComposerWindows(m_registry);
        m_store->compose(ComposeRequest::Kind::new_, std::nullopt);
        // There is exactly one composer, so the registry's first key is its id.
        QCOMPARE(m_registry->models().size(), 1);
        m_session = std::make_unique<ComposerSession>(*m_registry, m_registry->models().begin().key());
        m_field = std::make_unique<RecipientFieldLogic>();
        m_field->setSession(m_session.get());
        m_field->setRow(u"to"_qs);
        // The field starts focused, so setFocused(false) in blurCommits is a real loss of focus.
        m_field->setFocused(true);
    }
    void cleanup()
    {
        m_field.reset();
        m_session.reset();
        m_store->setComposerWindows(nullptr);
        m_registry.reset();
        m_store.reset();
    }

    // What typing (one character at a time, as the field reports it) leaves.
    void typing_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("text");
        QTest::newRow("address and comma") << QStringList{} << u"ann@example.org,"_qs
                                           << QStringList{u"ann@example.org"_qs} << QString();
        QTest::newRow("address and semicolon") << QStringList{} << u"ann@example.org;"_qs
                                               << QStringList{u"ann@example.org"_qs} << QString();
        QTest::newRow("address and blank") << QStringList{} << u"ann@example.org "_qs
                                           << QStringList{u"ann@example.org"_qs} << QString();
        // A blank commits only when the text so far is a lone address. After a name, blanks are
        // part of the text, so the whole text stays.
        QTest::newRow("a name before angle brackets: blanks do not cut it")
            << QStringList{} << u"Ann Lee <ann@example.org> "_qs << QStringList{} << u"Ann Lee <ann@example.org> "_qs;
        QTest::newRow("a name and address, then a comma")
            << QStringList{} << u"Ann Lee <ann@example.org>,"_qs << QStringList{u"Ann Lee <ann@example.org>"_qs}
            << QString();
        // A separator with nothing addressable before it is kept as typed, and so is a word
        // without @ followed by a blank.
        QTest::newRow("a lone comma stays") << QStringList{} << u","_qs << QStringList{} << u","_qs;
        QTest::newRow("a word without @ and a blank stays") << QStringList{} << u"ann "_qs << QStringList{}
                                                             << u"ann "_qs;
        // Duplicates are compared without letter case: the text is cleared, but the existing chip
        // is not added again.
        QTest::newRow("present in another letter case: not again, field emptied")
            << QStringList{u"ann@example.org"_qs} << u"ANN@Example.org,"_qs << QStringList{u"ann@example.org"_qs}
            << QString();
        // No deliverability check is made before a chip is created.
        QTest::newRow("an invalid address is a chip too") << QStringList{} << u"bob@localhost,"_qs
                                                          << QStringList{u"bob@localhost"_qs} << QString();
    }
    void typing()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        QFETCH(QString, text);
        setChips(before);
        // Appends one character per setText call, the way the field reports keystrokes, so each
        // separator is judged as it arrives.
        for (const QChar character : typed)
            m_field->setText(m_field->text() + character);
        QCOMPARE(chips(), after);
        QCOMPARE(m_field->text(), text);
    }

    void pastedListWaitsForReturn()
    {
        setChips({u"ann@example.org"_qs});
        // Text set all at once, as a paste is, is not split on its commas and shows no
        // suggestions.
        m_field->setText(u"bob@example.org, ANN@example.org, carol@example.org"_qs);
        QCOMPARE(chips(), QStringList{u"ann@example.org"_qs});
        QVERIFY(m_field->suggestions().isEmpty());
        QVERIFY(m_field->key(Qt::Key_Return));
        QCOMPARE(chips(), (QStringList{u"ann@example.org"_qs, u"bob@example.org"_qs, u"carol@example.org"_qs}));
        QCOMPARE(m_field->text(), QString());
    }

    void blurCommits()
    {
        m_field->setText(u"dan@example.org"_qs);
        m_field->setFocused(false);
        // Losing focus commits text that parses as an address.
        QCOMPARE(chips(), QStringList{u"dan@example.org"_qs});
        // A word that does not parse stays.
        m_field->setFocused(true);
        m_field->setText(u"dan"_qs);
        m_field->setFocused(false);
        QCOMPARE(m_field->text(), u"dan"_qs);
    }

    // The key table, with and without suggestions showing.
    void keys_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text"); // "sofia" matches one sample contact; the others none
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QList<int>>("keys"); // a negative key is the repeat of a held key
        QTest::addColumn<QList<bool>>("used");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("selectedAfter");
        const QStringList two{u"ann@example.org"_qs, u"bob@example.org"_qs};
        const QString sofia = u"Sofia Reyes <sofia.reyes@larkhill.example>"_qs;
        // "sofia" matches one contact, so the list shows and Return adds that contact as a named
        // chip instead of the typed word.
        QTest::newRow("Return takes the suggestion over the typed text")
            << QStringList{} << u"sofia"_qs << QString() << QList<int>{Qt::Key_Return} << QList<bool>{true}
            << QStringList{sofia} << QString() << QString();
        QTest::newRow("Return without a list commits the text")
            << QStringList{} << u"eve@example.org"_qs << QString() << QList<int>{Qt::Key_Return} << QList<bool>{true}
            << QStringList{u"eve@example.org"_qs} << QString() << QString();
        // The first Tab is used to commit. The second returns false so that focus can move on.
        QTest::newRow("Tab with text commits and keeps the key")
            << QStringList{} << u"eve@example.org"_qs << QString() << QList<int>{Qt::Key_Tab, Qt::Key_Tab}
            << QList<bool>{true, false} << QStringList{u"eve@example.org"_qs} << QString() << QString();
        // The highlight starts at row 0 of a one-row list, so Up and Down are both used but move
        // nothing.
        QTest::newRow("arrows stop at the ends") << QStringList{} << u"sofia"_qs << QString()
                                                 << QList<int>{Qt::Key_Up, Qt::Key_Down} << QList<bool>{true, true}
                                                 << QStringList{} << u"sofia"_qs << QString();
        QTest::newRow("arrows without a list pass on") << QStringList{} << u"zzz"_qs << QString()
                                                       << QList<int>{Qt::Key_Down, Qt::Key_Up}
                                                       << QList<bool>{false, false} << QStringList{} << u"zzz"_qs
                                                       << QString();
        QTest::newRow("Escape closes the list and keeps the text, a second passes on")
            << QStringList{} << u"sofia"_qs << QString() << QList<int>{Qt::Key_Escape, Qt::Key_Escape}
            << QList<bool>{true, false} << QStringList{} << u"sofia"_qs << QString();
        // Escape closes the list, so Return commits the typed address rather than the suggestion
        // it matches.
        QTest::newRow("after Escape, Return takes the typed text, not the closed list's row")
            << QStringList{} << u"sofia.reyes@larkhill.example"_qs << QString()
            << QList<int>{Qt::Key_Escape, Qt::Key_Return} << QList<bool>{true, true}
            << QStringList{u"sofia.reyes@larkhill.example"_qs} << QString() << QString();
        QTest::newRow("Backspace selects the last chip, then removes it")
            << two << QString() << QString() << QList<int>{Qt::Key_Backspace, Qt::Key_Backspace}
            << QList<bool>{true, true} << QStringList{u"ann@example.org"_qs} << QString() << QString();
        // Repeats of a held key do not remove the chip that the first press selected.
        QTest::newRow("held Backspace: selects once, removes nothing more")
            << two << QString() << QString() << QList<int>{Qt::Key_Backspace, -Qt::Key_Backspace, -Qt::Key_Backspace}
            << QList<bool>{true, true, true} << two << QString() << u"bob@example.org"_qs;
        QTest::newRow("Delete removes the selected chip") << two << QString() << u"ann@example.org"_qs
                                                          << QList<int>{Qt::Key_Delete} << QList<bool>{true}
                                                          << QStringList{u"bob@example.org"_qs} << QString()
                                                          << QString();
        // With typed text, Backspace clears the chip selection and returns false, which leaves the
        // character's deletion to the text field, so the text stays "x" here.
        QTest::newRow("Backspace with text deselects and deletes a character")
            << two << u"x"_qs << u"ann@example.org"_qs << QList<int>{Qt::Key_Backspace} << QList<bool>{false} << two
            << u"x"_qs << QString();
        QTest::newRow("Backspace with no chips does nothing")
            << QStringList{} << QString() << QString() << QList<int>{Qt::Key_Backspace} << QList<bool>{true}
            << QStringList{} << QString() << QString();
    }
    void keys()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QList<int>, keys);
        QFETCH(QList<bool>, used);
        QFETCH(QStringList, after);
        QFETCH(QString, textAfter);
        QFETCH(QString, selectedAfter);
        setChips(before);
        m_field->setText(text);
        if (!selected.isEmpty())
            m_field->selectChip(selected);
        for (qsizetype i = 0; i < keys.size(); ++i)
            QCOMPARE(m_field->key(std::abs(keys[i]), keys[i] < 0), used[i]);
        QCOMPARE(chips(), after);
        QCOMPARE(m_field->text(), textAfter);
        QCOMPARE(m_field->selectedChip(), selectedAfter);
        // Every row ends with the highlight on the first suggestion.
        QCOMPARE(m_field->highlighted(), 0);
    }

    void suggestionsLeaveOutChips()
    {
        m_field->setText(u"e"_qs);
        const QList<MailAddress> all = m_field->suggestions();
        // "e" matches at least suggestionLimit contacts, so the list is full. Showing it also
        // records "to" as the session's open list.
        QCOMPARE(all.size(), RecipientFieldLogic::suggestionLimit);
        QVERIFY(m_field->listShowing());
        QCOMPARE(m_session->listOpen(), u"to"_qs);
        // Upper-casing the first address checks that suggestions are left out whatever the letter
        // case of the chip.
        setChips({all[0].email.toUpper(), all[1].email});
        // Changing the text and back recomputes the suggestions against the new chips.
        m_field->setText(u"ex"_qs);
        m_field->setText(u"e"_qs);
        for (const MailAddress &address : m_field->suggestions())
            QVERIFY(address.id() != all[0].id() && address.id() != all[1].id());
        // Down moves the highlight; a change of the text puts it back on the first row.
        QVERIFY(m_field->key(Qt::Key_Down));
        QCOMPARE(m_field->highlighted(), 1);
        m_field->setText(u"ex"_qs);
        QCOMPARE(m_field->highlighted(), 0);
        // Leaving the field closes the list and tells the row.
        m_field->setFocused(false);
        QVERIFY(!m_field->listShowing());
        QCOMPARE(m_session->listOpen(), QString());
    }

    // A suggestion shows its name beside the address only when the name says more than the address.
    void suggestionRowName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a name") << u" Ann Lee "_qs << u"Ann Lee"_qs;
        QTest::newRow("no name") << QString() << QString();
        QTest::newRow("blanks only") << u"   "_qs << QString();
        // A name that only repeats the address in other letters adds nothing, so no name is shown.
        QTest::newRow("the address in other letters") << u"ANN@Example.org"_qs << QString();
    }
    void suggestionRowName()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QVariantMap row = RecipientFieldLogic::suggestionRow(MailAddress{name, u"ann@example.org"_qs});
        QCOMPARE(row.value(u"name"_qs).toString(), shown);
        QCOMPARE(row.value(u"email"_qs).toString(), u"ann@example.org"_qs);
    }

    // Copying a chip puts plain text on the clipboard; a chip without a name copies its address
    // either way, and an unknown key leaves the clipboard alone.
    void copy_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<QString>("copied");
        QTest::newRow("address") << u"bob@example.org"_qs << false << u"Bob@Example.org"_qs;
        QTest::newRow("name and address") << u"bob@example.org"_qs << true << u"Bob <Bob@Example.org>"_qs;
        QTest::newRow("no name") << u"ann@example.org"_qs << true << u"ann@example.org"_qs;
        // The clipboard is set to "before" first, so an untouched clipboard can be recognised.
        QTest::newRow("no such chip") << u"eve@example.org"_qs << true << u"before"_qs;
    }
    void copy()
    {
        QFETCH(QString, key);
        QFETCH(bool, withName);
        QFETCH(QString, copied);
        m_session->setRecipients(u"to"_qs, {MailAddress{QString(), u"ann@example.org"_qs}, MailAddress{u"Bob"_qs, u"Bob@Example.org"_qs}});
        QGuiApplication::clipboard()->setText(u"before"_qs);
        m_field->copy(key, withName);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // The chips are remade only when the row's addresses change, not on every change of the
    // composer: a remade chip loses the click under way on it.
    void chipsFollowTheirRowOnly()
    {
        QSignalSpy remade(m_field.get(), &RecipientFieldLogic::chipsChanged);
        // Changes to another row and to the subject must not emit chipsChanged; only the "to"
        // row's addresses count.
        m_session->setRecipients(u"cc"_qs, {MailAddress{QString(), u"cat@example.org"_qs}});
        m_session->model()->setSubject(u"Plans"_qs);
        QCOMPARE(remade.count(), 0);
        setChips({u"ann@example.org"_qs});
        // Setting the "to" row's addresses remakes the chips exactly once.
        QCOMPARE(remade.count(), 1);
        QCOMPARE(m_field->chips().size(), 1);
    }

    // One list open at a time across the rows.
    void listBinding()
    {
        // Opening cc while "to" is open makes cc the open list.
        m_session->setListShowing(u"to"_qs, true);
        m_session->setListShowing(u"cc"_qs, true);
        QCOMPARE(m_session->listOpen(), u"cc"_qs);
        // Closing a row whose list is not the open one leaves listOpen unchanged.
        m_session->setListShowing(u"to"_qs, false);
        QCOMPARE(m_session->listOpen(), u"cc"_qs);
        m_session->setListShowing(u"cc"_qs, false);
        QCOMPARE(m_session->listOpen(), QString());
    }
};

QTEST_MAIN(tst_RecipientFieldLogic)
#include "tst_RecipientFieldLogic.moc"
