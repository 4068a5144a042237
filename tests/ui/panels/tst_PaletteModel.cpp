/*
 * Checks PaletteModel against a MenuStore fixture filled with invoices across two accounts and
 * several folders. Each test builds a Palette, which fills the store, shows the palette through
 * the window state, lets the event loop announce that, and only then creates the model. Rows are
 * read back through rows() as short tagged strings. The cases cover the rows each query and mode
 * give, the account and workspace filters, and how the highlight moves and resets. They also cover
 * what running a row changes in the store or asks of a composer, the search row's title, and how a
 * recipient is written and parsed back.
 */
#include "ComposerRecorder.h"
#include "LabelPrompt.h"
#include "MenuStore.h"
#include "MessageExport.h"
#include "PaletteModel.h"

#include <QtTest>

// The palette's rows, keys and choices on a store of real accounts: which rows a query gives in each
// mode, where the highlight goes, and what running a row hands to the store.
class tst_PaletteModel : public QObject {
    Q_OBJECT

    // Work's inbox holds "Invoice 1" to "Invoice 10", the first four from people named after
    // invoices (the newest of them first among the people); Work's Trash, Archive and Junk and Home's inbox hold one invoice each.
    struct Palette {
        // Members are built in declaration order and labels and exporter take this fixture's
        // store, so the fixture must stay first.
        MenuStore fixture;
        LabelPrompt labels{fixture.store()};
        MessageExport exporter{fixture.store()};
        // Held by pointer so open() can destroy it and build a fresh model for each opening.
        std::unique_ptr<PaletteModel> model;
        // Maps each subject to the id add() returned; every subject added here is distinct, so no
        // entry is overwritten.
        QHash<QString, QString> ids;

        Palette()
        {
            // Adds one message, gives it the subject and marks it seen, then records its id under
            // that subject for the tests to look up.
            const auto add = [this](const QString &account, const QString &path, std::uint32_t uid, const QString &subject) {
                const QString id = fixture.add(account, path, uid);
                fixture.change(id, [&](MessageSummary &message) {
                    message.subject = subject;
                    message.seen = true;
                });
                ids.insert(subject, id);
                return id;
            };
            for (std::uint32_t uid = 1; uid <= 10; ++uid)
                add(u"work"_qs, u"INBOX"_qs, uid, u"Invoice %1"_qs.arg(uid));
            const QStringList people{u"Invoice Desk"_qs, u"Invoice Team"_qs, u"Invoices Bot"_qs, u"Invoice Four"_qs};
            for (int i = 0; i < people.size(); ++i) {
                fixture.change(ids[u"Invoice %1"_qs.arg(i + 1)], [&](MessageSummary &message) {
                    message.from = {people[i], u"p%1@billing.example"_qs.arg(i)};
                });
            }
            // One invoice per non-inbox folder of Work; the word search expects the Junk and
            // Archive ones among the found mail and never the Trash one.
            add(u"work"_qs, u"Trash"_qs, 20, u"Invoice in the bin"_qs);
            add(u"work"_qs, u"Archive"_qs, 21, u"Invoice filed"_qs);
            add(u"work"_qs, u"Junk"_qs, 22, u"Invoice junk"_qs);
            // The only message outside Work, which the account filter and workspace tests single
            // out.
            add(u"home"_qs, u"INBOX"_qs, 30, u"Invoice at home"_qs);
            open(false);
        }
        MailStore &store() { return fixture.store(); }
        // Hides the palette and drops the old model before setting the command flag and showing
        // again. It then settles so the show is announced before the new model is built. The new
        // model thus starts from this opening's state, which is how command mode begins with > and
        // how a reopening forgets the account filter.
        void open(bool commands)
        {
            store().windowState().setShowPalette(false);
            model.reset();
            store().windowState().setPaletteStartsWithCommands(commands);
            store().windowState().setShowPalette(true);
            settle();
            model = std::make_unique<PaletteModel>(store(), labels, exporter);
        }
        // The store announces its changes once per turn of the event loop.
        static void settle() { QCoreApplication::processEvents(); }
        // "s:text", "m:subject", "p:address" or "c:id" per row.
        QStringList rows() const
        {
            QStringList result;
            // Reads the model's own row list rather than its data roles, so these strings check
            // what the model keeps, whatever a view later shows.
            for (const PaletteModel::Row &row : model->rows()) {
                switch (row.kind) {
                case PaletteModel::Row::Kind::searchAll:
                    result.append(u"s:"_qs + row.text);
                    break;
                case PaletteModel::Row::Kind::message:
                    result.append(u"m:"_qs + row.message.subject);
                    break;
                case PaletteModel::Row::Kind::person:
                    result.append(u"p:"_qs + row.person.email);
                    break;
                case PaletteModel::Row::Kind::command:
                    result.append(u"c:"_qs + row.command.id);
                    break;
                }
            }
            return result;
        }
    };

private slots:
    // Each row gives a query, whether Invoice 1 is focused, and the tagged rows expected.
    void rowsOfAQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QStringList>("rows");
        const QStringList recent{u"m:Invoice at home"_qs, u"m:Invoice 10"_qs, u"m:Invoice 9"_qs, u"m:Invoice 8"_qs,
                                 u"m:Invoice 7"_qs};
        // The commands offered with no focused message; with one focused, check, allread, ai,
        // inbox and starred give way to the five message commands below.
        const QStringList first{u"c:new"_qs, u"c:check"_qs, u"c:allread"_qs, u"c:ai"_qs, u"c:inbox"_qs, u"c:starred"_qs};
        const QStringList firstFocused{u"c:new"_qs, u"c:reply"_qs, u"c:replyall"_qs, u"c:forward"_qs, u"c:archive"_qs,
                                       u"c:delete"_qs};
        QTest::newRow("empty") << QString() << false << recent + first;
        QTest::newRow("empty, focused") << QString() << true << recent + firstFocused;
        // Whitespace only is treated as empty and gives the recent list.
        QTest::newRow("spaces") << u"  \t "_qs << false << recent + first;
        // Without a focused message the archive command is not offered, so this command query
        // finds nothing.
        QTest::newRow(">arch") << u">arch"_qs << false << QStringList();
        // The text after > is matched regardless of case and surrounding spaces.
        QTest::newRow(">arch, focused") << u">  Arch "_qs << true << QStringList{u"c:archive"_qs};
        // A leading space keeps > from starting command mode; the text becomes a search, and its
        // row shows it trimmed.
        QTest::newRow(" >x") << u" >x"_qs << false << QStringList{u"s:>x"_qs};
        // Newest first, never Trash, Archive and Spam included, then three people.
        QTest::newRow("a word") << u" invoice "_qs << false
                                << QStringList{u"s:invoice"_qs,
                                               u"m:Invoice at home"_qs,
                                               u"m:Invoice junk"_qs,
                                               u"m:Invoice filed"_qs,
                                               u"m:Invoice 10"_qs,
                                               u"m:Invoice 9"_qs,
                                               u"m:Invoice 8"_qs,
                                               u"m:Invoice 7"_qs,
                                               u"m:Invoice 6"_qs,
                                               u"p:p3@billing.example"_qs,
                                               u"p:p2@billing.example"_qs,
                                               u"p:p1@billing.example"_qs};
        // No subject contains go to, so only the search row and the four navigation commands
        // appear.
        QTest::newRow("commands among the results") << u"go to"_qs << false
                                                    << QStringList{u"s:go to"_qs, u"c:inbox"_qs, u"c:starred"_qs,
                                                                   u"c:sent"_qs, u"c:drafts"_qs};
    }

    void rowsOfAQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, focused);
        QFETCH(QStringList, rows);
        Palette palette;
        if (focused)
            palette.store().setFocusedID(palette.ids[u"Invoice 1"_qs]);
        // The focus change is announced on a later loop turn; settling before setQuery lets the
        // model see it, or the rows would be those for no focused message.
        Palette::settle();
        palette.model->setQuery(query);
        QCOMPARE(palette.rows(), rows);
        // The model's row count must agree with its row list, or a view would show a different
        // number of rows.
        QCOMPARE(palette.model->rowCount(), rows.size());
    }

    void commandModeListsTheWholeTable()
    {
        Palette palette;
        palette.store().setLabels({{u"l1"_qs, u"Receipts"_qs, 0xff0000}});
        // The label is set before opening, so the new model lists a go-to command for it.
        palette.open(true);
        QCOMPARE(palette.model->query(), u">"_qs);
        QVERIFY(palette.model->commandMode());
        QCOMPARE(palette.model->placeholder(), QString());
        QCOMPARE(palette.model->runVerb(), u"to do it"_qs);
        QCOMPARE(palette.model->modeTitle(), u"Commands"_qs);
        QVERIFY(!palette.model->showsAccountMenu());
        // The view tests see 20 commands with no labels; one label adds one more, giving 21, with
        // the label's command last.
        QCOMPARE(palette.rows().size(), 21);
        QCOMPARE(palette.rows().last(), u"c:golabel-l1"_qs);

        // Clearing the > leaves command mode, and every mode-dependent text switches back to
        // search.
        palette.model->setQuery(QString());
        QCOMPARE(palette.model->placeholder(), u"Search mail, people and commands, or type >"_qs);
        QCOMPARE(palette.model->runVerb(), u"to open"_qs);
        QCOMPARE(palette.model->modeTitle(), u"Search Everywhere"_qs);
        QVERIFY(palette.model->showsAccountMenu());
    }

    void accountFilterNarrowsTheFoundMail()
    {
        Palette palette;
        // The filter is set before any query; its title comes from the account's name.
        palette.model->setAccountFilter(u"home"_qs);
        QCOMPARE(palette.model->accountTitle(), u"Home"_qs);
        palette.model->setQuery(u"invoice"_qs);
        // Only the Home message is found while the same three people remain, so the filter narrows
        // mail but not people.
        QCOMPARE(palette.rows(), (QStringList{u"s:invoice"_qs, u"m:Invoice at home"_qs, u"p:p3@billing.example"_qs,
                                              u"p:p2@billing.example"_qs, u"p:p1@billing.example"_qs}));
        // The recent list ignores it; a switch to commands and back keeps it.
        palette.model->setQuery(u">"_qs);
        palette.model->setQuery(QString());
        QCOMPARE(palette.model->accountFilter(), std::optional(u"home"_qs));
        QCOMPARE(palette.rows().first(), u"m:Invoice at home"_qs);
        // Five recent messages plus six commands, the same 11 as with no filter.
        QCOMPARE(palette.rows().size(), 11);
        // Reopening forgets it; a removed account reads as all.
        palette.open(false);
        // open() built a new model, so the filter set on the old one is gone.
        QVERIFY(!palette.model->accountFilter());
        palette.model->setAccountFilter(u"gone"_qs);
        // An id with no matching account falls back to the all-accounts title.
        QCOMPARE(palette.model->accountTitle(), u"All Accounts"_qs);
        const QVariantList menu = palette.model->accountMenu();
        QCOMPARE(menu.size(), 5);
        QCOMPARE(menu[0].toMap()[u"title"_qs].toString(), u"All Accounts"_qs);
        // With the filter on an unknown id, the All Accounts entry still reads as unchecked.
        QCOMPARE(menu[0].toMap()[u"checked"_qs].toBool(), false);
        QCOMPARE(menu[2].toMap()[u"title"_qs].toString(), u"Home"_qs);
    }

    // Recent mail comes from the workspace's accounts only; a search covers every account.
    void workspaceScopesOnlyTheRecentList()
    {
        Palette palette;
        Workspace home;
        home.id = u"w"_qs;
        home.accountIDs = {u"home"_qs};
        palette.store().setWorkspaces({home});
        palette.store().setWorkspaceID(u"w"_qs);
        Palette::settle();
        // Only the home message is left in the recent list, so the first command follows it
        // directly.
        QCOMPARE(palette.rows().first(2), (QStringList{u"m:Invoice at home"_qs, u"c:new"_qs}));
        palette.model->setQuery(u"invoice"_qs);
        // Search results still include Work's Junk message right after the home one.
        QCOMPARE(palette.rows().mid(1, 2), (QStringList{u"m:Invoice at home"_qs, u"m:Invoice junk"_qs}));
    }

    void highlightStopsAtTheEndsAndFollowsTheQueryOnly()
    {
        Palette palette;
        palette.model->setQuery(u"invoice"_qs);
        // Up from the first row stays at zero.
        palette.model->moveUp();
        QCOMPARE(palette.model->index(), 0);
        for (int i = 0; i < 20; ++i)
            palette.model->moveDown();
        // Twelve rows (search row, eight messages, three people) end at index 11, where further
        // moves stop.
        QCOMPARE(palette.model->index(), 11);
        palette.model->hover(3);
        QCOMPARE(palette.model->index(), 3);
        // The store changes the rows; the highlight stays.
        palette.store().setMessages({});
        // Clearing the messages leaves only the search row, yet the highlight stays at 3, past the
        // last row; returnWithNoRow relies on this.
        Palette::settle();
        QCOMPARE(palette.rows(), QStringList{u"s:invoice"_qs});
        QCOMPARE(palette.model->index(), 3);
        // A new query resets the highlight to the first row; with no messages that is the only
        // row, so Down stays at 0.
        palette.model->setQuery(u"invoices"_qs);
        QCOMPARE(palette.model->index(), 0);
        palette.model->moveDown();
        QCOMPARE(palette.model->index(), 0);
    }

    // Return beyond the rows: the typed text becomes the list's search, in search mode only.
    void returnWithNoRow()
    {
        Palette palette;
        // In command mode a Return with no rows does nothing, so the palette stays open.
        palette.model->setQuery(u">zzz"_qs);
        QVERIFY(palette.rows().isEmpty());
        palette.model->runHighlighted();
        QVERIFY(palette.store().showPalette());

        palette.model->setQuery(u" invoice"_qs);
        for (int i = 0; i < 5; ++i)
            palette.model->moveDown();
        palette.store().setMessages({});
        Palette::settle();
        // The highlight is at 5 but only the search row remains, so Return runs the typed text as
        // the list's search. Unlike the search row, which trims it, this keeps the text as typed,
        // leading space included.
        palette.model->runHighlighted();
        QVERIFY(!palette.store().showPalette());
        QCOMPARE(palette.store().searchText(), u" invoice"_qs);
    }

    void runningRows()
    {
        Palette palette;
        auto composer = std::make_shared<ComposerRecorder>();
        palette.store().setComposerWindows(composer);

        // "invoice", Down, Return reveals the first found message.
        palette.model->setQuery(u"invoice"_qs);
        // Down from the search row lands on index 1, the newest match, which is the home invoice.
        palette.model->moveDown();
        palette.model->runHighlighted();
        QVERIFY(!palette.store().showPalette());
        QCOMPARE(palette.store().focusedID(), std::optional(palette.ids[u"Invoice at home"_qs]));

        // The search row, from the contacts, shows the mail with the trimmed text as its search.
        palette.open(false);
        // Set before running so the test can see the search row switch the rail back to mail.
        palette.store().setRail(RailSection::contacts);
        palette.model->setQuery(u" invoice "_qs);
        palette.model->runHighlighted();
        QCOMPARE(palette.store().rail(), RailSection::mail);
        QCOMPARE(palette.store().searchText(), u"invoice"_qs);

        // A person writes to them.
        palette.open(false);
        palette.model->setQuery(u"invoice"_qs);
        // Index 0 is the search row and 1 to 8 are the messages, so row 9 is the first person: p3,
        // sent by Invoice Four.
        palette.model->runRow(9);
        QCOMPARE(composer->opened.size(), 1);
        QCOMPARE(composer->opened[0].first.kind, ComposeRequest::Kind::new_);
        QCOMPARE(composer->opened[0].first.to, u"Invoice Four <p3@billing.example>"_qs);

        // A command closes the palette first, then runs.
        palette.open(true);
        // In command mode the query keeps its > prefix; >notes finds the notes command, which is
        // highlighted first.
        palette.model->setQuery(u">notes"_qs);
        palette.model->runHighlighted();
        QVERIFY(!palette.store().showPalette());
        QCOMPARE(palette.store().rail(), RailSection::notes);

        palette.open(false);
        // close() hides the palette without running any row.
        palette.model->close();
        QVERIFY(!palette.store().showPalette());
    }

    void searchRowTitle_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        // Plain text is wrapped in curly quotes; a query with a straight quote is shown bare,
        // without them.
        QTest::newRow("a word") << u"invoice"_qs << u"Show all mail with \u201cinvoice\u201d"_qs;
        QTest::newRow("a straight quote") << u"say \"hi\""_qs << u"Show all mail with say \"hi\""_qs;
    }

    void searchRowTitle()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        Palette palette;
        palette.model->setQuery(query);
        // The one-argument index is the list model's index of row 0, the search row, not the
        // highlight returned by index().
        QCOMPARE(palette.model->data(palette.model->index(0), PaletteModel::TitleRole).toString(), title);
    }

    // The recipient text reads back as the same name and address.
    void recipientReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain name") << u"Ada Sender"_qs << u"Ada Sender <ada@x.example>"_qs;
        // With no name, only the bare address is written.
        QTest::newRow("no name") << QString() << u"ada@x.example"_qs;
        // Names with a comma, semicolon or colon are put in quotes, and embedded quotes are
        // escaped with backslashes, so that parsing the text gives back a single address.
        QTest::newRow("comma") << u"Sender, Ada"_qs << u"\"Sender, Ada\" <ada@x.example>"_qs;
        QTest::newRow("semicolon") << u"Ada; Co"_qs << u"\"Ada; Co\" <ada@x.example>"_qs;
        QTest::newRow("colon") << u"Re: Ada"_qs << u"\"Re: Ada\" <ada@x.example>"_qs;
        QTest::newRow("quote") << u"Ada \"Ace\" Sender"_qs << u"\"Ada \\\"Ace\\\" Sender\" <ada@x.example>"_qs;
    }

    void recipientReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        const MailAddress address{name, u"ada@x.example"_qs};
        QCOMPARE(PaletteModel::recipient(address), text);
        // Parsing the written text must give back one address with the same name and email, so the
        // quoting and escaping can be undone.
        const QList<MailAddress> parsed = MailAddress::parseList(text);
        QCOMPARE(parsed.size(), 1);
        QCOMPARE(parsed[0].name, name);
        QCOMPARE(parsed[0].email, address.email);
    }
};

QTEST_MAIN(tst_PaletteModel)
#include "tst_PaletteModel.moc"
