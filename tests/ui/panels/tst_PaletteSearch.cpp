#include "GeneratedMailbox.h"
#include "LabelPrompt.h"
#include "MailStore.h"
#include "MessageExport.h"
#include "PaletteModel.h"
#include "SearchMatcher.h"

#include <QtTest>

#include <algorithm>

// The palette's search on a mailbox large enough to be searched off the window's thread: what it finds equals
// a plain search of every message on this thread, an answer overtaken by a newer key never shows, and the
// index the search thread keeps follows messages that come, change and go.
class tst_PaletteSearch : public QObject {
    Q_OBJECT

    struct Palette {
        QTemporaryDir dir;
        MailStore store{dir.path()};
        LabelPrompt labels{store};
        MessageExport exporter{store};
        std::unique_ptr<PaletteModel> model;
        // The subjects of the found mail at each answer.
        QList<QStringList> answers;

        Palette()
        {
            GeneratedMailbox::fill(store, 5, 3000);
            store.windowState().setShowPalette(true);
            QCoreApplication::processEvents();
            model = std::make_unique<PaletteModel>(store, labels, exporter);
            connect(model.get(), &PaletteModel::searched, model.get(), [this] { answers.append(found()); });
        }
        // Types the query and waits for its answer.
        bool type(const QString &query)
        {
            model->setQuery(query);
            return answered();
        }
        bool answered()
        {
            QSignalSpy searched(model.get(), &PaletteModel::searched);
            // Far past what indexing the mailbox takes on a busy machine under the sanitizers.
            return searched.wait(60'000);
        }
        void change(const QString &id, const std::function<void(MessageSummary &)> &edit)
        {
            MessageSummary message = store.messages().value(id);
            edit(message);
            store.changeMessages({message});
        }
        // Subject and id of each found message.
        QStringList found() const
        {
            QStringList result;
            for (const PaletteModel::Row &row : model->rows()) {
                if (row.kind == PaletteModel::Row::Kind::message)
                    result.append(row.message.subject + u" "_qs + row.message.id);
            }
            return result;
        }
        QStringList people() const
        {
            QStringList result;
            for (const PaletteModel::Row &row : model->rows()) {
                if (row.kind == PaletteModel::Row::Kind::person)
                    result.append(row.person.email);
            }
            return result;
        }
        QStringList referencePeople(const QString &text) const
        {
            QStringList result;
            for (const MailAddress &person : ContactBook::suggestions(store.contacts(), text, 3))
                result.append(person.email);
            return result;
        }
        // The search the palette made on the window's thread: every message, newest first, without an index.
        QStringList reference(const QString &text, const std::optional<QString> &accountID) const
        {
            QList<const MessageSummary *> all;
            for (const MessageSummary &message : store.messages())
                all.append(&message);
            std::sort(all.begin(), all.end(), [](const MessageSummary *a, const MessageSummary *b) {
                return a->date != b->date ? a->date > b->date : a->id < b->id;
            });
            QStringList result;
            for (const MessageSummary *message : std::as_const(all)) {
                if (result.size() == 8)
                    break;
                if ((accountID && message->accountID != *accountID) || store.role(*message) == FolderRole::trash)
                    continue;
                if (SearchMatcher::exactMatches(*message, text, store) || SearchMatcher::naturalMatches(*message, text, store))
                    result.append(message->subject + u" "_qs + message->id);
            }
            return result;
        }
    };

private slots:
    void answersEqualAPlainSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("account");
        QTest::newRow("a word") << u"invoice"_qs << QString();
        QTest::newRow("a prefix") << u"inv"_qs << QString();
        QTest::newRow("a plural") << u"invoices"_qs << QString();
        QTest::newRow("a typo") << u"invoise"_qs << QString();
        QTest::newRow("two words") << u"flight lisbon"_qs << QString();
        QTest::newRow("a number") << u"lunch 7"_qs << QString();
        QTest::newRow("a meaning group") << u"bill"_qs << QString();
        QTest::newRow("a sender") << u"sender 12"_qs << QString();
        QTest::newRow("an address") << u"d3.ex"_qs << QString();
        QTest::newRow("an operator") << u"from:d3.example"_qs << QString();
        QTest::newRow("a negation") << u"invoice -news"_qs << QString();
        QTest::newRow("a label") << u"label:bills"_qs << QString();
        QTest::newRow("a scope") << u"unread invoice"_qs << QString();
        QTest::newRow("a code") << u"code"_qs << QString();
        QTest::newRow("nothing") << u"zzqx"_qs << QString();
        QTest::newRow("one account") << u"invoice"_qs << u"acct-1"_qs;
    }

    void answersEqualAPlainSearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, account);
        Palette palette;
        if (!account.isEmpty())
            palette.model->setAccountFilter(account);
        QVERIFY(palette.type(query));
        QCOMPARE(palette.found(), palette.reference(query, account.isEmpty() ? std::nullopt : std::optional(account)));
        QCOMPARE(palette.people(), palette.referencePeople(query));
    }

    // Keys typed faster than the answers come: only the last key's answer is shown, and none after it.
    void aNewerKeyDropsTheOlderAnswer()
    {
        Palette palette;
        palette.model->setQuery(u"invoice"_qs);
        palette.model->setQuery(u"lunch"_qs);
        QVERIFY(palette.answered());
        // Answers come in the order the searches ran: a late "invoice" answer would show before this one.
        QVERIFY(palette.type(u"flight"_qs));
        QCOMPARE(palette.answers, (QList<QStringList>{palette.reference(u"lunch"_qs, std::nullopt),
                                                      palette.reference(u"flight"_qs, std::nullopt)}));
        QCOMPARE(palette.found(), palette.reference(u"flight"_qs, std::nullopt));
        // Leaving search mode drops the search under way.
        palette.model->setQuery(u"flight lisbon"_qs);
        palette.model->setQuery(u">"_qs);
        QVERIFY(palette.type(u"lunch 1"_qs));
        QCOMPARE(palette.answers.size(), 3);
        QCOMPARE(palette.answers.last(), palette.reference(u"lunch 1"_qs, std::nullopt));
    }

    // The search thread's index and people follow the mail: a message that comes is found with its sender, one whose
    // words change is found by its new words only, one that goes is found no more.
    void foundMailFollowsTheStore()
    {
        Palette palette;
        QVERIFY(palette.type(u"zebra"_qs));
        QVERIFY(palette.found().isEmpty());
        // An inbox message, so that it is shown and its sender counts; the smallest id, as a hash's order changes
        // from run to run.
        QString id;
        for (const MessageSummary &message : palette.store.messages()) {
            if (palette.store.role(message) == FolderRole::inbox && (id.isEmpty() || message.id < id))
                id = message.id;
        }
        palette.change(id, [](MessageSummary &message) { message.subject = u"Zebra crossing"_qs; });
        QVERIFY(palette.answered());
        QCOMPARE(palette.found(), QStringList{u"Zebra crossing "_qs + id});

        palette.change(id, [](MessageSummary &message) { message.subject = u"Quagga"_qs; });
        QVERIFY(palette.answered());
        QVERIFY(palette.found().isEmpty());
        QVERIFY(palette.type(u"quagga"_qs));
        QCOMPARE(palette.found(), QStringList{u"Quagga "_qs + id});

        MessageSummary added = palette.store.messages().value(id);
        added.id = u"added"_qs;
        added.uid = 900000;
        added.messageID = u"added@gen.example"_qs;
        added.date += 1;
        added.from = MailAddress{u"Quagga Keeper"_qs, u"keeper@zoo.example"_qs};
        palette.store.changeMessages({added});
        QVERIFY(palette.answered());
        QCOMPARE(palette.found(), (QStringList{u"Quagga added"_qs, u"Quagga "_qs + id}));
        QCOMPARE(palette.people(), QStringList{u"keeper@zoo.example"_qs});

        palette.store.changeMessages({}, {id});
        QVERIFY(palette.answered());
        QCOMPARE(palette.found(), QStringList{u"Quagga added"_qs});
        QCOMPARE(palette.found(), palette.reference(u"quagga"_qs, std::nullopt));
        palette.store.changeMessages({}, {u"added"_qs});
        QVERIFY(palette.answered());
        QVERIFY(palette.found().isEmpty());
        QVERIFY(palette.people().isEmpty());
    }
};

QTEST_MAIN(tst_PaletteSearch)
#include "tst_PaletteSearch.moc"
