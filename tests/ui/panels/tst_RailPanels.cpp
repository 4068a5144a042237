/*
 * Checks the rail's contacts, notes and templates models by calling their methods directly, with
 * no QML involved. Each test builds a RailFixture for one rail section and seeds it, either with
 * mail through p.mail or with notes and templates through the store's user collections. It calls
 * settle so the panels catch up, then drives a model and reads back roles, the store, or the
 * fixture's composer log. Data-driven cases pair a _data table with a body that pulls each row
 * through QFETCH. Where a test needs later dates, it moves the fixture's clock forward.
 */
#include "ListDate.h"
#include "RailFixture.h"

#include <QRegularExpression>
#include <QtTest>

// The rail's contacts, notes and templates panels without a window: what they list, what each
// control writes into the store, and that a visit starts afresh.
class tst_RailPanels : public QObject {
    Q_OBJECT

    using Panels = RailFixture;

    // One pass of the event loop. Every store change in these tests is followed by this before a
    // panel is read, so the change has reached the panels.
    static void settle() { QCoreApplication::processEvents(); }

    static MailAddress me() { return {QString(), u"work@fixture.example"_qs}; }
    static MailAddress ada() { return {u"Ada Sender"_qs, u"ada@sender.example"_qs}; }
    // Mixed case on purpose: the tests select Bob by the lower-cased address and still expect to
    // find him.
    static MailAddress bob() { return {u"Bob Stone"_qs, u"Bob.Stone@Mid.example"_qs}; }
    static MailAddress carol() { return {QString(), u"carol@cc.example"_qs}; }

    // Ada wrote twice and is in Spam once more; Bob was written to; Carol only ever in Cc.
    static void people(Panels &p)
    {
        // All dates hang off this fixed clock value. The offsets make Ada's Junk mail the newest
        // (now - 100) and Bob's Sent mail the oldest (now - 400).
        const double now = MenuStore::now;
        // Carol appears only as a Cc on this first message; me() is the mailbox owner and never
        // shows up as a contact.
        p.mail(u"INBOX"_qs, 1, ada(), {me()}, now - 300, {carol()});
        p.mail(u"INBOX"_qs, 2, ada(), {me()}, now - 200);
        p.mail(u"Junk"_qs, 3, ada(), {me()}, now - 100);
        p.mail(u"Sent"_qs, 4, me(), {bob()}, now - 400);
        settle();
    }

    // Sorted so the comparison ignores the order in which the model lists its rows.
    static QStringList emails(const ContactsModel &model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.data(model.index(row), ContactsModel::EmailRole).toString());
        result.sort();
        return result;
    }

    // Returns the first row whose role value equals value as a string, or -1 when no row holds it.
    static int rowOf(const QAbstractItemModel &model, int role, const QString &value)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.data(model.index(row, 0), role).toString() == value)
                return row;
        }
        return -1;
    }

private slots:
    // The match is case-insensitive and looks anywhere in the name or the address. For example,
    // "EXAMPLE" matches all three addresses, while a space matches only the two people who have a
    // name. The body sorts the expected list before comparing, so the order written here does not
    // matter.
    void contactsFilterAndCount_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("listed");
        const QString a = ada().email, b = bob().email, c = carol().email;
        QTest::newRow("empty: everyone") << QString() << QStringList{b, a, c};
        QTest::newRow("upper case, start of a name") << u"ADA"_qs << QStringList{a};
        QTest::newRow("middle of a name") << u"ston"_qs << QStringList{b};
        QTest::newRow("end of an address") << u"EXAMPLE"_qs << QStringList{b, a, c};
        QTest::newRow("address written with capitals") << u"mid.ex"_qs << QStringList{b};
        QTest::newRow("no name: the address's first part") << u"carol"_qs << QStringList{c};
        QTest::newRow("no name: the whole address too") << u"cc.example"_qs << QStringList{c};
        QTest::newRow("a space: names holding one") << u" "_qs << QStringList{b, a};
        QTest::newRow("nobody") << u"zed"_qs << QStringList{};
    }
    void contactsFilterAndCount()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, listed);
        // Ada, Bob and Carol are listed, but not me(): the user's own address is never a contact,
        // and the count of 3 below agrees with that.
        Panels p(RailSection::contacts);
        people(p);
        ContactsModel &contacts = *p.panels->contacts();
        contacts.setQuery(query);
        QStringList expected = listed;
        expected.sort();
        QCOMPARE(emails(contacts), expected);
        // The count is of everyone, whatever the search.
        QCOMPARE(contacts.countLine(), u"3 people you write with"_qs);
    }

    // With no mail at all, the line still reads with a zero count and no card is shown.
    void noMailNoPeople()
    {
        Panels p(RailSection::contacts);
        QCOMPARE(p.panels->contacts()->rowCount(), 0);
        QCOMPARE(p.panels->contacts()->countLine(), u"0 people you write with"_qs);
        QVERIFY(!p.panels->contacts()->shownDetail());
    }

    // The choice survives a search that hides it and a second click; the card goes while the person
    // is no longer met and comes back with them; the crown follows the VIP list.
    void choosingSomeone()
    {
        Panels p(RailSection::contacts);
        people(p);
        ContactsModel &contacts = *p.panels->contacts();
        // Selecting the same address a second time keeps it selected rather than clearing it.
        contacts.select(ada().email);
        contacts.select(ada().email);
        QVERIFY(contacts.shownDetail());
        QCOMPARE(contacts.shownDetail()->email(), ada().email);
        // Rows are found by ContactIDRole, which holds the email address.
        int row = rowOf(contacts, ContactsModel::ContactIDRole, ada().email);
        QVERIFY(contacts.data(contacts.index(row), ContactsModel::SelectedRole).toBool());

        contacts.setQuery(u"bob"_qs);
        QVERIFY(contacts.shownDetail());
        contacts.setQuery({});
        // The row is looked up again because the query change rebuilt the list and Ada's row index
        // may have moved.
        row = rowOf(contacts, ContactsModel::ContactIDRole, ada().email);
        QVERIFY(contacts.data(contacts.index(row), ContactsModel::SelectedRole).toBool());

        QVERIFY(!contacts.data(contacts.index(row), ContactsModel::VIPRole).toBool());
        QCOMPARE(contacts.shownDetail()->vipTitle(), u"Add to VIPs"_qs);
        // toggleVIP writes to the store's VIP list, and the row's VIPRole only follows after
        // settle.
        contacts.shownDetail()->toggleVIP();
        settle();
        QVERIFY(contacts.data(contacts.index(row), ContactsModel::VIPRole).toBool());
        QCOMPARE(contacts.shownDetail()->vipTitle(), u"Remove from VIPs"_qs);
        contacts.shownDetail()->toggleVIP();
        settle();
        QVERIFY(!contacts.data(contacts.index(row), ContactsModel::VIPRole).toBool());
        QCOMPARE(contacts.shownDetail()->vipTitle(), u"Add to VIPs"_qs);

        // kept is held so the same table can be put back once clearing it has removed Ada from the
        // people met.
        const MessageTable kept = p.store().messages();
        p.store().setMessages({});
        settle();
        QVERIFY(!contacts.shownDetail());
        p.store().setMessages(kept);
        settle();
        QVERIFY(contacts.shownDetail());
    }

    // Each visit starts with no search and nobody chosen; the list card is the mail list's width.
    void aVisitStartsAfresh()
    {
        Panels p(RailSection::contacts);
        people(p);
        // A QPointer, so the test can see the first model being destroyed after the panel has
        // dropped it.
        QPointer<ContactsModel> first = p.panels->contacts();
        first->setQuery(u"ada"_qs);
        first->select(ada().email);
        p.store().setRail(RailSection::mail);
        settle();
        // Leaving the section drops the contacts model altogether; it is not just hidden.
        QVERIFY(!p.panels->contacts());
        p.store().setRail(RailSection::contacts);
        settle();
        ContactsModel &again = *p.panels->contacts();
        QVERIFY(&again != first.data());
        QVERIFY(again.query().isEmpty());
        QVERIFY(!again.selected());
        // The old model is only gone once the deferred deletions have run, so the check on first
        // comes after they are sent.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);

        QCOMPARE(p.panels->listWidth(), p.store().listWidth());
        // A live width change while dragging does not pull the panels away from the store's
        // listWidth.
        p.store().windowColumns().setLiveListWidth(p.store().listWidth() + 40);
        settle();
        QCOMPARE(p.panels->listWidth(), p.store().listWidth());
    }

    // Summaries leave Junk out. Ada has 2 messages and her last is at now - 200 (INBOX uid 2),
    // even though her Junk mail at now - 100 is newer. The rows still list all three, newest
    // first. Carol is counted from her Cc but has no row of her own, and Bob's single Sent mail is
    // his last contact at now - 400.
    void contactDetail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("rows");
        const QString last = ListDate::list(MenuStore::now - 200);
        // Ada's mail in Spam is listed though it does not count.
        QTest::newRow("sender, Spam listed") << ada().email << u"2 messages \u00b7 last "_qs + last
                                             << QStringList{u"Mail 3"_qs, u"Mail 2"_qs, u"Mail 1"_qs};
        QTest::newRow("Cc only: counted, never listed")
            << carol().email << u"1 message \u00b7 last "_qs + ListDate::list(MenuStore::now - 300) << QStringList{};
        QTest::newRow("written to, address with capitals")
            << bob().email << u"1 message \u00b7 last "_qs + ListDate::list(MenuStore::now - 400)
            << QStringList{u"Mail 4"_qs};
    }
    void contactDetail()
    {
        QFETCH(QString, email);
        QFETCH(QString, summary);
        QFETCH(QStringList, rows);
        Panels p(RailSection::contacts);
        people(p);
        // Written in lower case where Bob's own mail has capitals.
        p.mail(u"Trash"_qs, 5, me(), {{QString(), u"someone@else.example"_qs}}, MenuStore::now - 500);
        settle();
        ContactsModel &contacts = *p.panels->contacts();
        contacts.select(email.toLower());
        // The card appears even though the address passed in is lower case and the stored mail may
        // have capitals.
        ContactDetailModel *detail = contacts.shownDetail();
        QVERIFY(detail);
        QCOMPARE(detail->summary(), summary);
        QStringList subjects;
        for (int row = 0; row < detail->rowCount(); ++row)
            subjects.append(detail->data(detail->index(row), ContactDetailModel::SubjectRole).toString());
        QCOMPARE(subjects, rows);
    }

    // The icon says "sent" for mail in a Sent folder only, whoever wrote it.
    void sentIconByFolder()
    {
        Panels p(RailSection::contacts);
        // Both messages were written by me() to Bob; only their folders differ.
        const QString sent = p.mail(u"Sent"_qs, 1, me(), {bob()}, MenuStore::now - 10);
        const QString filed = p.mail(u"Archive"_qs, 2, me(), {bob()}, MenuStore::now - 20);
        settle();
        p.panels->contacts()->select(bob().email.toLower());
        ContactDetailModel &detail = *p.panels->contacts()->shownDetail();
        // Finds the row by message id, because the order of the rows is by date.
        const auto icon = [&](const QString &id) {
            return detail.data(detail.index(rowOf(detail, ContactDetailModel::MessageIDRole, id)),
                               ContactDetailModel::IconRole);
        };
        QCOMPARE(icon(sent), u"sent"_qs);
        QCOMPARE(icon(filed), u"mail-01"_qs);
        // The same message moved to the sent folder changes its icon.
        p.fixture.change(filed, [](MessageSummary &message) { message.folderRawPath = u"Sent"_qs; });
        settle();
        QCOMPARE(icon(filed), u"sent"_qs);
    }

    // The newest 40 of 45, newest first; equal dates by id.
    void fortyAtMost()
    {
        Panels p(RailSection::contacts);
        // uid 1 to 44 are dated now - 1000 + uid, and uid 45 repeats +44, so the two newest tie.
        // Of the 45 messages the five oldest (+1 to +5) drop out, leaving two at +44 and then +43
        // down to +6: 40 rows, the last one at +6.
        for (std::uint32_t uid = 1; uid <= 45; ++uid)
            p.mail(u"INBOX"_qs, uid, ada(), {me()}, MenuStore::now - 1000 + (uid == 45 ? 44 : uid));
        settle();
        p.panels->contacts()->select(ada().email);
        ContactDetailModel &detail = *p.panels->contacts()->shownDetail();
        QCOMPARE(detail.rowCount(), 40);
        QCOMPARE(detail.rows().first().date, MenuStore::now - 1000 + 44);
        // The tie between uid 44 and uid 45 puts the smaller id first.
        QVERIFY(detail.rows()[0].id < detail.rows()[1].id);
        QCOMPARE(detail.rows().last().date, MenuStore::now - 1000 + 6);
        QVERIFY(std::is_sorted(detail.rows().cbegin(), detail.rows().cend(),
                               [](const MessageSummary &a, const MessageSummary &b) { return a.date > b.date; }));
    }

    // The name is quoted when it contains a comma, and inner quotes are escaped with a backslash.
    // With no name, the bare address is used, its capitals intact.
    void cardActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("to");
        QTest::newRow("no name: the bare address") << QString() << u"Ada.S@Sender.example"_qs;
        QTest::newRow("plain name") << u"Ada Sender"_qs << u"Ada Sender <Ada.S@Sender.example>"_qs;
        QTest::newRow("comma quoted") << u"Sender, Ada"_qs << u"\"Sender, Ada\" <Ada.S@Sender.example>"_qs;
        QTest::newRow("inner quote escaped") << u"Ada \"A\" Sender"_qs
                                            << u"\"Ada \\\"A\\\" Sender\" <Ada.S@Sender.example>"_qs;
    }
    // "New Message" writes `to` so the composer reads back the same person; "Search Their Mail"
    // goes to the mail with the address as written; a message row opens its message.
    void cardActions()
    {
        QFETCH(QString, name);
        QFETCH(QString, to);
        Panels p(RailSection::contacts);
        const MailAddress person{name, u"Ada.S@Sender.example"_qs};
        // The Junk message's id is kept so the card's open action can be checked against it.
        const QString id = p.mail(u"Junk"_qs, 1, person, {me()}, MenuStore::now - 10);
        p.mail(u"INBOX"_qs, 2, person, {me()}, MenuStore::now - 20);
        settle();
        p.panels->contacts()->select(u"ada.s@sender.example"_qs);
        ContactDetailModel &detail = *p.panels->contacts()->shownDetail();
        QCOMPARE(detail.name(), person.display());

        detail.newMessage();
        QCOMPARE(p.composers->opened.size(), 1);
        const ComposeRequest &request = p.composers->opened.first().first;
        QCOMPARE(request.kind, ComposeRequest::Kind::new_);
        QCOMPARE(request.to, to);
        // Parsing the To line back gives exactly the same person, which shows the quoting
        // round-trips.
        QCOMPARE(MailAddress::parseList(request.to), QList<MailAddress>{person});

        detail.open(id);
        // Opening a row makes that message the store's focused one.
        QCOMPARE(p.store().focusedID(), std::optional(id));

        // The person is chosen again on the panel fetched after setting the rail, because a new
        // visit starts with nobody chosen.
        p.store().setRail(RailSection::contacts);
        settle();
        p.panels->contacts()->select(u"ada.s@sender.example"_qs);
        p.panels->contacts()->shownDetail()->searchTheirMail();
        QCOMPARE(p.store().rail(), RailSection::mail);
        // The search uses the address exactly as the mail wrote it, not the lower-cased one used
        // to select.
        QCOMPARE(p.store().searchText(), u"from:Ada.S@Sender.example"_qs);
    }

    // ---- notes ----

    static Note note(const QString &id, const QString &title, double updated, bool pinned = false)
    {
        Note made;
        made.id = id;
        made.title = title;
        made.updated = updated;
        made.pinned = pinned;
        return made;
    }
    // Reads rows() in the order the model shows them.
    static QStringList noteIDs(const NotesModel &model)
    {
        QStringList ids;
        for (const Note &each : model.rows())
            ids.append(each.id);
        return ids;
    }

    // Pinned notes come first, then the rest, each group newest edit first. For example, q (6)
    // goes before p (5) and b (30) before a (10). When dates are equal, the stored order decides:
    // z before w, x before y.
    void notesOrder_data()
    {
        QTest::addColumn<QList<Note>>("stored");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("pinned first, then the latest edit")
            << QList<Note>{note(u"a"_qs, u"A"_qs, 10), note(u"b"_qs, u"B"_qs, 30), note(u"p"_qs, u"P"_qs, 5, true),
                           note(u"q"_qs, u"Q"_qs, 6, true)}
            << QStringList{u"q"_qs, u"p"_qs, u"b"_qs, u"a"_qs};
        QTest::newRow("ties keep the stored order")
            << QList<Note>{note(u"x"_qs, u"X"_qs, 10), note(u"y"_qs, u"Y"_qs, 10), note(u"z"_qs, u"Z"_qs, 10, true),
                           note(u"w"_qs, u"W"_qs, 10, true)}
            << QStringList{u"z"_qs, u"w"_qs, u"x"_qs, u"y"_qs};
    }
    void notesOrder()
    {
        QFETCH(QList<Note>, stored);
        QFETCH(QStringList, shown);
        Panels p(RailSection::notes);
        p.store().userCollections().setNotes(stored);
        settle();
        QCOMPARE(noteIDs(*p.panels->notes()), shown);
        // The stored list keeps its order.
        QCOMPARE(p.store().notes(), stored);
    }

    // A new note goes in front, below the pinned ones, open, with a fresh upper-case id.
    void creatingANote()
    {
        Panels p(RailSection::notes);
        p.store().userCollections().setNotes({note(u"p"_qs, u"Pinned"_qs, 5, true), note(u"a"_qs, u"Older"_qs, 10)});
        settle();
        NotesModel &notes = *p.panels->notes();
        QVERIFY(notes.editorID().isEmpty());
        // The new note is stored at the front of the store's list but shown after the pinned ones,
        // so the display reads p, new, a.
        notes.create();
        settle();
        const Note made = p.store().notes().first();
        // The id must be an upper-case 8-4-4-4-12 hex pattern.
        QVERIFY(QRegularExpression(u"^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"_qs).match(made.id).hasMatch());
        QCOMPARE(made.title, u"New Note"_qs);
        QCOMPARE(made.updated, MenuStore::now);
        QVERIFY(made.body.isEmpty() && !made.pinned);
        QCOMPARE(noteIDs(notes), (QStringList{u"p"_qs, made.id, u"a"_qs}));
        QCOMPARE(notes.editorID(), made.id);
        QVERIFY(notes.data(notes.index(1), NotesModel::SelectedRole).toBool());
        // An empty body is shown as "No text" in the row.
        QCOMPARE(notes.data(notes.index(1), NotesModel::BodyRole), u"No text"_qs);
    }

    // Edits go to the note with the id, date it now and move it up; reading leaves it alone; a pin
    // keeps the date; an unknown id changes nothing.
    void editingByID()
    {
        Panels p(RailSection::notes);
        const QList<Note> stored{note(u"new"_qs, u"Newer"_qs, MenuStore::now - 10),
                                 note(u"old"_qs, QString(), MenuStore::now - 5000)};
        p.store().userCollections().setNotes(stored);
        settle();
        NotesModel &notes = *p.panels->notes();
        notes.select(u"old"_qs);
        // The model's title() gives the stored empty string, while the row's TitleRole shows
        // "Untitled".
        QCOMPARE(notes.title(u"old"_qs), QString());
        QCOMPARE(notes.data(notes.index(1), NotesModel::TitleRole), u"Untitled"_qs);
        // Selecting a note is only reading it: the store is unchanged.
        QCOMPARE(p.store().notes(), stored);

        // The clock moves by 60 so the edit's date can be told apart from now.
        p.clock->jump(60);
        notes.setBody(u"old"_qs, u"x"_qs);
        settle();
        // The store keeps old at index 1; only the model moves it to the top.
        QCOMPARE(p.store().notes()[1].body, u"x"_qs);
        QCOMPARE(p.store().notes()[1].updated, MenuStore::now + 60);
        QCOMPARE(noteIDs(notes), (QStringList{u"old"_qs, u"new"_qs}));
        QCOMPARE(notes.editorID(), u"old"_qs);

        notes.togglePin(u"new"_qs);
        settle();
        QVERIFY(p.store().notes()[0].pinned);
        // Pinning keeps the date, yet new comes first again because pinned notes lead.
        QCOMPARE(p.store().notes()[0].updated, MenuStore::now - 10);
        QCOMPARE(noteIDs(notes), (QStringList{u"new"_qs, u"old"_qs}));

        // Setting, pinning and removing an unknown id all do nothing, and reading one returns an
        // empty string.
        const QList<Note> before = p.store().notes();
        notes.setTitle(u"gone"_qs, u"y"_qs);
        notes.togglePin(u"gone"_qs);
        notes.remove(u"gone"_qs);
        QCOMPARE(p.store().notes(), before);
        QCOMPARE(notes.body(u"gone"_qs), QString());
    }

    // The row menu's delete closes the editor only for the open note; the editor's closes it.
    void deletingNotes()
    {
        Panels p(RailSection::notes);
        // Shown newest first as c, b, a; a is opened before b's menu is used.
        p.store().userCollections().setNotes(
            {note(u"a"_qs, u"A"_qs, 10), note(u"b"_qs, u"B"_qs, 20), note(u"c"_qs, u"C"_qs, 30)});
        settle();
        NotesModel &notes = *p.panels->notes();
        notes.select(u"a"_qs);
        QList<DropItem> menu = notes.menuItems(u"b"_qs);
        QCOMPARE(menu.size(), 3);
        QCOMPARE(menu[0].title, u"Pin"_qs);
        QCOMPARE(menu[1].title, u"Send as Email"_qs);
        QCOMPARE(menu[2].title, u"Delete"_qs);
        QVERIFY(menu[2].destructive);
        // Deleting b from its row menu leaves a, the open note, in the editor.
        menu[2].action();
        settle();
        QCOMPARE(noteIDs(notes), (QStringList{u"c"_qs, u"a"_qs}));
        QCOMPARE(notes.editorID(), u"a"_qs);

        // Deleting a, the open note, from its row menu closes the editor and clears the selection.
        notes.menuItems(u"a"_qs)[2].action();
        settle();
        QVERIFY(notes.editorID().isEmpty());
        QVERIFY(!notes.selected());

        notes.select(u"c"_qs);
        // removeOpen deletes whichever note the editor holds, here c, the last note left.
        notes.removeOpen();
        settle();
        QVERIFY(p.store().notes().isEmpty());
        QVERIFY(notes.editorID().isEmpty());
    }

    void sendingANote()
    {
        Panels p(RailSection::notes);
        Note pinned = note(u"a"_qs, QString(), 10, true);
        pinned.body = u"<b>bold</b>"_qs;
        p.store().userCollections().setNotes({pinned});
        settle();
        NotesModel &notes = *p.panels->notes();
        // The first menu item reads Unpin for a pinned note.
        QCOMPARE(notes.menuItems(u"a"_qs)[0].title, u"Unpin"_qs);
        notes.select(u"a"_qs);
        QVERIFY(notes.editorPinned());
        // "Send as Email" opens a new message that carries only the body, with no recipient or
        // subject.
        notes.menuItems(u"a"_qs)[1].action();
        QCOMPARE(p.composers->opened.size(), 1);
        const ComposeRequest &request = p.composers->opened.first().first;
        QCOMPARE(request.kind, ComposeRequest::Kind::new_);
        QVERIFY(request.to.isEmpty() && request.subject.isEmpty());
        // A note is text: its angle brackets are no markup.
        QCOMPARE(request.body, pinned.body);
        QVERIFY(!request.bodyIsHTML);
        // Sending leaves the store and the open editor as they were.
        QCOMPARE(p.store().notes(), QList<Note>{pinned});
        QCOMPARE(notes.editorID(), u"a"_qs);
    }

    // ---- templates ----

    void templates()
    {
        Panels p(RailSection::templates);
        Template first;
        first.id = u"first"_qs;
        first.name = u"Weekly"_qs;
        first.to = u"\"Stone, Bob\" <bob@stone.example>"_qs;
        first.subject = u"This week"_qs;
        p.store().userCollections().setTemplates({first});
        settle();
        TemplatesModel &templates = *p.panels->templates();
        // An empty template body shows as "Empty" in its row.
        QCOMPARE(templates.data(templates.index(0), TemplatesModel::BodyRole), u"Empty"_qs);

        // Every press adds one more at the end, opened.
        templates.create();
        templates.create();
        settle();
        // One stored template plus two presses makes three. The editor holds the last one made,
        // and its id differs from the one made before it.
        QCOMPARE(p.store().templates().size(), 3);
        const Template made = p.store().templates().last();
        QCOMPARE(made.name, u"New Template"_qs);
        QVERIFY(made.to.isEmpty() && made.subject.isEmpty() && made.body.isEmpty());
        QCOMPARE(templates.editorID(), made.id);
        QVERIFY(made.id != p.store().templates()[1].id);

        // setField picks the field by enum value; the store's copy and the model's field() both
        // reflect it after settle.
        templates.setField(made.id, TemplatesModel::ToField, u"ada@sender.example"_qs);
        templates.setField(made.id, TemplatesModel::SubjectField, u"Hello"_qs);
        templates.setField(made.id, TemplatesModel::BodyField, u"Text"_qs);
        templates.setField(u"first"_qs, TemplatesModel::NameField, u"Monthly"_qs);
        settle();
        QCOMPARE(p.store().templates()[0].name, u"Monthly"_qs);
        QCOMPARE(templates.field(made.id, TemplatesModel::SubjectField), u"Hello"_qs);
        QCOMPARE(p.store().templates().last().to, u"ada@sender.example"_qs);
        QCOMPARE(templates.data(templates.index(2), TemplatesModel::BodyRole), u"Text"_qs);
        const QList<Template> before = p.store().templates();
        // An unknown id changes nothing, and field() on it returns an empty string.
        templates.setField(u"gone"_qs, TemplatesModel::NameField, u"x"_qs);
        QCOMPARE(p.store().templates(), before);
        QCOMPARE(templates.field(u"gone"_qs, TemplatesModel::BodyField), QString());

        // Row menu: start a message from it, delete it; the open one stays open.
        const QList<DropItem> menu = templates.menuItems(u"first"_qs);
        QCOMPARE(menu.size(), 2);
        QCOMPARE(menu[0].title, u"New Message from Template"_qs);
        QCOMPARE(menu[1].title, u"Delete"_qs);
        QVERIFY(menu[1].destructive);
        // Starts a template-kind compose request that names the template by id rather than copying
        // its fields.
        menu[0].action();
        QCOMPARE(p.composers->opened.size(), 1);
        const ComposeRequest &request = p.composers->opened.first().first;
        QCOMPARE(request.kind, ComposeRequest::Kind::template_);
        QCOMPARE(request.templateID, first.id);
        // Deleting "first" from the row menu leaves the editor on the template made earlier.
        menu[1].action();
        settle();
        QCOMPARE(p.store().templates().size(), 2);
        QCOMPARE(templates.editorID(), made.id);

        // removeOpen deletes the open template, leaving one and closing the editor.
        templates.removeOpen();
        settle();
        QCOMPARE(p.store().templates().size(), 1);
        QVERIFY(templates.editorID().isEmpty());
        QVERIFY(!templates.selected());
    }
};

// The tests touch only models, so the app runs without a GUI.
QTEST_GUILESS_MAIN(tst_RailPanels)
#include "tst_RailPanels.moc"
