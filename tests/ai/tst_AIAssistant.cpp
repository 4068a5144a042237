/*
 * Tests the assistant and mailbox questions against a MockModelServer and an AIStoreFixture, both
 * made fresh in init and dropped in cleanup around every test function and data row. init adds
 * archive and trash folders and points the custom provider at the mock server, so each model call
 * lands in its requests list and gets the reply set by answer. Helpers read back the system text
 * and prompt of a recorded request, map the prompt's candidate lines to message ids by subject,
 * and run the assistant to completion. Each test builds its own mail and checks the reply, the
 * steps, the found ids, the undo stack and what was sent or not sent.
 */
#include "AIError.h"
#include "AIPrompts.h"
#include "AIService.h"
#include "AIStoreFixture.h"
#include "AssistantPlan.h"
#include "MockModelServer.h"
#include "RunTask.h"
#include "TestModes.h"
#include "Timestamp.h"

#include <QJsonArray>
#include <QtTest>

// The mailbox assistant and mailbox questions over a chat-completions service on loopback: how a
// plan is read, what each planned action does to the store and which undo entry its step owns, the
// answers that need no model, and what a question sends as evidence.
class tst_AIAssistant : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void planReading_data();
    void planReading();
    void actions_data();
    void actions();
    void draftPlanGivesADraft();
    void plansThatRunNothing_data();
    void plansThatRunNothing();
    void stepUndoTakesBackItsOwnAction();
    void storeUndoRetiresTheStep();
    void localAnswers_data();
    void localAnswers();
    void priorityListsTheTopTwenty_data();
    void priorityListsTheTopTwenty();
    void searchRefinesThePreviousSearch();
    void openMessageAndItsConversation();
    void followUpCarriesThePreviousQuestion_data();
    void followUpCarriesThePreviousQuestion();
    void followUpKeepsThePreviousLimits();
    void emptyAnswerIsAnError();

private:
    // Valid only between init and cleanup, while the fixture exists.
    MailStore &store() { return m_fixture->store(); }
    QString system(qsizetype request = 0) const;
    QString prompt(qsizetype request = 0) const;
    void answer(const QString &text);
    // Five unread inbox newsletters, "Newsletter 1" to "Newsletter 5".
    QStringList addNewsletters();
    // The ids of the candidate lines of an assistant prompt, by index, among `messages`.
    QStringList candidateIDs(qsizetype request, const MessageTable &messages) const;
    // Runs AIService::assistant on the fixture's store synchronously, passing through the previous
    // question, its sources and the open message.
    AIService::AssistantAnswer ask(const QString &request, std::optional<QString> previousQuestion = std::nullopt,
                                   QStringList previousSources = {},
                                   std::optional<MessageSummary> open = std::nullopt);

    // cleanup drops the fixture first and the server second.
    std::unique_ptr<MockModelServer> m_server;
    std::unique_ptr<AIStoreFixture> m_fixture;
};

namespace {

const MailAddress digest{u"Weekly Digest"_qs, u"digest@news.example"_qs};
const MailAddress ines{u"Ines Vega"_qs, u"ines@vega.example"_qs};
// This address has no display name, and openMessageAndItsConversation expects it shown as ops in a
// step's detail.
const MailAddress ops{QString(), u"ops@desk.example"_qs};
const QString archive = u"Archive"_qs;
const QString trash = u"Trash"_qs;
constexpr double minute = 60;

// Builds a compact chat-completions body with one choice, whose message has the assistant role and
// `text` as its content.
QByteArray chatAnswer(const QString &text)
{
    const QJsonObject message{{u"role"_qs, u"assistant"_qs}, {u"content"_qs, text}};
    return QJsonDocument(QJsonObject{{u"choices"_qs, QJsonArray{QJsonObject{{u"message"_qs, message}}}}})
        .toJson(QJsonDocument::Compact);
}

// Passed through the data columns as int; none means no candidate may change.
enum class Effect { archived, read, starred, trashed, none };

} // namespace

void tst_AIAssistant::initTestCase()
{
    // The time zone and English locale keep the prompt's date lines in the shape the pattern in
    // actions checks: a three-letter month, a day and a 24-hour time.
    TestModes::setArguments({u"tst_AIAssistant"_qs});
    qputenv("TZ", "Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_AIAssistant::init()
{
    m_server = std::make_unique<MockModelServer>();
    m_fixture = std::make_unique<AIStoreFixture>();
    // The fixture lists the inbox first, so each copy keeps the account id and only path and role
    // change.
    QList<Folder> folders = store().folders().value(AIStoreFixture::account);
    for (const auto &[path, role] : {std::pair{archive, FolderRole::archive}, std::pair{trash, FolderRole::trash}}) {
        Folder folder = folders.first();
        folder.rawPath = path;
        folder.path = path;
        folder.role = role;
        folders << folder;
    }
    store().accountDirectory().setFolderList(AIStoreFixture::account, folders);
    AppSettings settings = store().settings();
    settings.aiProvider = AIProvider::custom;
    settings.customBaseURL = m_server->base() + u"/v1"_qs;
    settings.customModel = u"local-model"_qs;
    store().setSettings(settings);
}

void tst_AIAssistant::cleanup()
{
    m_fixture.reset();
    m_server.reset();
}

QString tst_AIAssistant::system(qsizetype request) const
{
    return m_server->requests.value(request).message(0);
}

QString tst_AIAssistant::prompt(qsizetype request) const
{
    return m_server->requests.value(request).message(1);
}

void tst_AIAssistant::answer(const QString &text)
{
    m_server->replies = {{200, chatAnswer(text)}};
}

QStringList tst_AIAssistant::addNewsletters()
{
    QStringList ids;
    // This uses the real clock, not the fixture's fixed moment; uid 1 is one minute old and uid 5
    // five minutes old, so the order in which they are listed follows the date.
    const double now = Timestamp::now();
    for (std::uint32_t uid = 1; uid <= 5; ++uid) {
        const MessageSummary message = m_fixture->add(AIStoreFixture::inbox, uid, now - uid * minute, digest,
                                                      u"Newsletter %1"_qs.arg(uid), u"This week's newsletter"_qs);
        m_fixture->commit(message);
        ids << message.id;
    }
    return ids;
}

QStringList tst_AIAssistant::candidateIDs(qsizetype request, const MessageTable &messages) const
{
    QStringList ids;
    // Everything after the first "Mail:" marker, that is, the candidate lines.
    const QString mail = prompt(request).section(u"\n\nMail:\n"_qs, 1);
    for (const QString &line : mail.split(u'\n', Qt::SkipEmptyParts)) {
        QString found;
        for (const MessageSummary &message : messages) {
            // Matching between "| " and " |" takes the whole subject field; a line that matches
            // nothing still adds an empty string, so positions stay aligned with the prompt's
            // indexes.
            if (line.contains(u"| "_qs + message.subject + u" |"_qs))
                found = message.id;
        }
        ids << found;
    }
    return ids;
}

AIService::AssistantAnswer tst_AIAssistant::ask(const QString &request, std::optional<QString> previousQuestion,
                                                QStringList previousSources, std::optional<MessageSummary> open)
{
    return TestSupport::run(AIService::assistant(request, store(), std::nullopt, std::move(previousQuestion),
                                                 std::move(previousSources), std::move(open)));
}

void tst_AIAssistant::planReading_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<qsizetype>>("targets");

    // "2" and "+1" read as 2 and 1, and the repeated 2 and 0 are dropped, so the first-seen order
    // 0, 2, 1 remains.
    QTest::newRow("numbers and numeric strings, each index once")
        << uR"({"action": "archive", "indexes": [0, "2", "+1", 2, 0]})"_qs << true << u"archive"_qs
        << QList<qsizetype>{0, 2, 1};
    // With 5 candidates, 7 is out of range and -1, 1.5, "two" and "" are not whole indexes, so
    // only "3" survives.
    QTest::newRow("outside the list, negative, fractional and words skipped")
        << uR"({"action": "star", "indexes": [7, -1, 1.5, "two", "", "3"]})"_qs << true << u"star"_qs
        << QList<qsizetype>{3};
    QTest::newRow("prose and a code fence around the object")
        << u"Sure!\n```json\n{\"action\": \"trash\", \"indexes\": [4]}\n```"_qs << true << u"trash"_qs
        << QList<qsizetype>{4};
    // A missing action reads as "answer", and indexes that are not a list give no targets.
    QTest::newRow("no action, indexes not a list") << uR"({"indexes": 1, "reply": "ok"})"_qs << true << u"answer"_qs
                                                    << QList<qsizetype>{};
    // An action that is not a string also reads as "answer", but the indexes are still read.
    QTest::newRow("action of another type") << uR"({"action": 3, "indexes": [1]})"_qs << true << u"answer"_qs
                                             << QList<qsizetype>{1};
    QTest::newRow("prose only: must be rejected") << u"I archived them for you."_qs << false << QString()
                                                  << QList<qsizetype>{};
    QTest::newRow("braces the wrong way round: must be rejected") << u"} nothing {"_qs << false << QString()
                                                                  << QList<qsizetype>{};
    QTest::newRow("not JSON between the braces: must be rejected") << u"{action: archive}"_qs << false << QString()
                                                                   << QList<qsizetype>{};
}

void tst_AIAssistant::planReading()
{
    QFETCH(QString, answer);
    QFETCH(bool, readable);
    QFETCH(QString, action);
    QFETCH(QList<qsizetype>, targets);

    const std::optional<AssistantPlan> plan = AssistantPlan::read(answer);
    QCOMPARE(plan.has_value(), readable);
    if (!plan)
        return;
    QCOMPARE(plan->action, action);
    // targets is given 5 as the candidate count, which is what puts 7 outside the list.
    QCOMPARE(plan->targets(5), targets);
}

void tst_AIAssistant::actions_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("indexes");
    // Each step is written as text|detail|undo or no undo, the same form actions builds from the
    // result.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("reply");

    QTest::newRow("archive two") << u"archive the newsletter"_qs << u"archive"_qs << QList<int>{0, 2}
                                 << QStringList{u"Looking through your mail|2 found|no undo"_qs, u"Archived 2 messages||undo"_qs}
                                 << int(Effect::archived) << u"Archived 2 messages from Weekly Digest."_qs;
    QTest::newRow("mark one read") << u"mark the newsletter as read"_qs << u"mark_read"_qs << QList<int>{1}
                                   << QStringList{u"Looking through your mail|1 found|no undo"_qs, u"Marked 1 as read||undo"_qs}
                                   << int(Effect::read) << u"Marked 1 message from Weekly Digest as read."_qs;
    // Archive and mark_read open with a search step showing how many were found, while star and
    // trash show only their action step.
    QTest::newRow("star one: no search step") << u"star the newsletter"_qs << u"star"_qs << QList<int>{1}
                                              << QStringList{u"Starred 1||undo"_qs} << int(Effect::starred)
                                              << u"Starred 1 message from Weekly Digest."_qs;
    QTest::newRow("trash three") << u"delete the newsletter"_qs << u"trash"_qs << QList<int>{0, 3, 4}
                                 << QStringList{u"Deleted 3||undo"_qs} << int(Effect::trashed)
                                 << u"Moved 3 messages from Weekly Digest to the Trash."_qs;
    // With nothing valid, archive still shows its search step with 0 found but no action step, and
    // star shows no step at all.
    QTest::newRow("archive without a valid index") << u"archive the newsletter"_qs << u"archive"_qs << QList<int>{}
                                                   << QStringList{u"Looking through your mail|0 found|no undo"_qs}
                                                   << int(Effect::none) << u"I couldn't find any mail that matches."_qs;
    QTest::newRow("star without a valid index: no step") << u"star the newsletter"_qs << u"star"_qs << QList<int>{}
                                                         << QStringList{} << int(Effect::none)
                                                         << u"I couldn't find any mail that matches."_qs;
}

void tst_AIAssistant::actions()
{
    QFETCH(QString, request);
    QFETCH(QString, plan);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, steps);
    QFETCH(int, effect);
    QFETCH(QString, reply);

    addNewsletters();
    // Taken before ask, because moves give messages new ids and candidates must be mapped with the
    // ids the prompt saw.
    const MessageTable before = store().messages();
    QJsonArray sent;
    for (const int index : indexes)
        sent << index;
    // Invalid indexes ride along in every row and must change nothing.
    sent << 7 << -1 << 1.5;
    answer(QString::fromUtf8(QJsonDocument(QJsonObject{{u"action"_qs, plan}, {u"indexes"_qs, sent},
                                                       {u"reply"_qs, u"Done!"_qs}})
                                 .toJson(QJsonDocument::Compact)));

    const AIService::AssistantAnswer result = ask(request);

    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_server->requests[0].json().contains(u"response_format"_qs));
    // The system text ends with a sentence naming the planned action, which ties the plan to the
    // request.
    QVERIFY(system().endsWith(u" Choose "_qs + plan + u" only for messages that clearly match the request. Never invent messages."_qs));
    // The prompt opens with the request, then the Mail block starting at index [0].
    QVERIFY(prompt().startsWith(u"Request: "_qs + request + u"\n\nMail:\n[0] "_qs));
    const QStringList candidates = candidateIDs(0, before);
    static const QRegularExpression line(
        uR"(^\[\d\] [A-Z][a-z]{2} \d{1,2} \d\d:\d\d \| Weekly Digest <digest@news.example> \| Newsletter \d \| unread \| primary \| This week's newsletter$)"_qs);
    for (const QString &candidate : prompt().section(u"\n\nMail:\n"_qs, 1).split(u'\n'))
        QVERIFY2(line.match(candidate).hasMatch(), qPrintable(candidate));
    QCOMPARE(candidates.size(), 5);
    QStringList targets;
    // Indexes map through the order the prompt listed, not through uids, so targets follow
    // whatever order the assistant chose.
    for (const int index : indexes)
        targets << candidates[index];

    QStringList shown;
    for (const AIService::AssistantStep &step : result.steps)
        shown << step.text + u'|' + step.detail + u'|' + (step.undo ? u"undo"_qs : u"no undo"_qs);
    QCOMPARE(shown, steps);
    QCOMPARE(result.reply, reply);
    QCOMPARE(result.foundIDs, targets);
    QVERIFY(!result.draft);
    // An action that touched mail leaves exactly one undo entry; one that matched nothing leaves
    // none.
    QCOMPARE(store().undoStack().size(), targets.isEmpty() ? 0 : 1);

    for (const QString &id : candidates) {
        const bool target = targets.contains(id);
        // Moves give the message a new id in its new folder; it is found by its Message-ID.
        const QString messageID = before.value(id).messageID;
        const MessageSummary now = [&] {
            for (const MessageSummary &message : store().messages()) {
                if (message.messageID == messageID)
                    return message;
            }
            return MessageSummary();
        }();
        QVERIFY(!now.id.isEmpty());
        const QString folder = now.folderRawPath;
        // A target ends up in Archive or Trash for those effects; every other candidate stays in
        // the inbox.
        QCOMPARE(folder, target && effect == int(Effect::archived) ? archive
                          : target && effect == int(Effect::trashed) ? trash : AIStoreFixture::inbox);
        // Only targets of the read and star effects change their seen or flagged state; all other
        // candidates keep both false.
        QCOMPARE(now.seen, target && effect == int(Effect::read));
        QCOMPARE(now.flagged, target && effect == int(Effect::starred));
    }
}

void tst_AIAssistant::draftPlanGivesADraft()
{
    addNewsletters();
    // A draft plan writes no mail, so the undo stack must stay empty even though an index is
    // given.
    answer(uR"({"action": "draft", "indexes": [0], "subject": "Lunch", "body": "Hi Ines, lunch on Friday?", "reply": "Here is a draft."})"_qs);

    const AIService::AssistantAnswer result = ask(u"write to Ines about lunch"_qs);

    QCOMPARE(result.steps.size(), 1);
    QCOMPARE(result.steps[0].icon, u"quill-write-01"_qs);
    QCOMPARE(result.steps[0].text, u"Writing the email"_qs);
    QVERIFY(!result.steps[0].undo);
    QCOMPARE(result.reply, u"Here is a draft."_qs);
    QCOMPARE(result.draft, (AIService::AssistantDraft{QString(), u"Lunch"_qs, u"Hi Ines, lunch on Friday?"_qs}));
    QVERIFY(store().undoStack().isEmpty());
}

void tst_AIAssistant::plansThatRunNothing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reply");

    const QString unmatched = u"I couldn't match that request to a mail action. Try naming the sender or subject."_qs;
    // The request is always "archive the newsletter", so a plan for trash, a capitalised "Archive"
    // or no action at all gets the unmatched reply.
    QTest::newRow("another action") << uR"({"action": "trash", "indexes": [0, 1]})"_qs << unmatched;
    QTest::newRow("the action in other letter case") << uR"({"action": "Archive", "indexes": [0]})"_qs << unmatched;
    QTest::newRow("no action") << uR"({"indexes": [0]})"_qs << unmatched;
    // An answer with no JSON gets a different reply from a plan whose action does not match.
    QTest::newRow("prose without JSON") << u"I have archived the newsletters."_qs
                                        << u"Sorry, I didn't understand that. Try asking another way."_qs;
}

void tst_AIAssistant::plansThatRunNothing()
{
    QFETCH(QString, answer);
    QFETCH(QString, reply);

    addNewsletters();
    const MessageTable before = store().messages();
    this->answer(answer);

    const AIService::AssistantAnswer result = ask(u"archive the newsletter"_qs);

    QCOMPARE(result.reply, reply);
    QVERIFY(result.steps.isEmpty());
    QVERIFY(result.foundIDs.isEmpty());
    QVERIFY(!result.draft);
    QVERIFY(store().undoStack().isEmpty());
    // The whole message table must equal the copy taken before, so not one flag or folder changed.
    QCOMPARE(store().messages(), before);
}

void tst_AIAssistant::stepUndoTakesBackItsOwnAction()
{
    addNewsletters();
    const MessageTable before = store().messages();
    answer(uR"({"action": "archive", "indexes": [0]})"_qs);
    const AIService::AssistantAnswer archived = ask(u"archive the newsletter"_qs);
    // The message at index [0] of the first prompt, mapped through the table taken before the
    // move.
    const QString archivedID = candidateIDs(0, before)[0];
    // The archived copy is a candidate again: the star goes to another newsletter still in the inbox.
    answer(uR"({"action": "star", "indexes": [0, 1, 2]})"_qs);
    const AIService::AssistantAnswer starred = ask(u"star the newsletter"_qs);
    // Ids contain the folder path, so filtering on "INBOX" keeps only messages still in the inbox.
    const QString starredID = starred.foundIDs.filter(AIStoreFixture::inbox).value(0);
    QVERIFY(store().messages().value(starredID).flagged);
    // One entry per action step, in the order the steps ran.
    QCOMPARE(store().undoStack().size(), 2);

    const std::optional<AssistantUndo> archiveUndo = archived.steps.last().undo;
    const std::optional<AssistantUndo> starUndo = starred.steps.last().undo;
    QVERIFY(archiveUndo && starUndo);
    // run returns true when the step's own entry was still there and was taken back.
    QVERIFY(archiveUndo->run(store()));

    // The archived message is back in the inbox; the later star and its entry stay.
    QVERIFY(store().messages().contains(archivedID));
    QCOMPARE(store().messages().value(archivedID).folderRawPath, AIStoreFixture::inbox);
    QVERIFY(store().messages().value(starredID).flagged);
    // Only the star's entry remains, so undoing an older step does not touch newer entries.
    QCOMPARE(store().undoStack().size(), 1);
    QVERIFY(!archiveUndo->pending(store()));
    QVERIFY(starUndo->pending(store()));
    QCOMPARE(store().toast()->message, u"Undid Archived"_qs);
    // A second run finds its entry gone and returns false.
    QVERIFY(!archiveUndo->run(store()));

    QVERIFY(starUndo->run(store()));
    QVERIFY(!store().messages().value(starredID).flagged);
    QVERIFY(store().undoStack().isEmpty());
}

void tst_AIAssistant::storeUndoRetiresTheStep()
{
    addNewsletters();
    answer(uR"({"action": "mark_read", "indexes": [2]})"_qs);
    const AIService::AssistantAnswer read = ask(u"mark the newsletter as read"_qs);
    // Marking as read does not move a message, so the current table still has the same ids as the
    // prompt.
    const QString id = candidateIDs(0, store().messages())[2];
    QVERIFY(store().messages().value(id).seen);

    // The toast's Undo or the menu's takes back the newest entry, which is the step's own.
    store().undoLast();
    QVERIFY(!store().messages().value(id).seen);
    // After the store's undo the step's entry is gone, so it is no longer pending, and running it
    // returns false and leaves the message unread.
    QVERIFY(!read.steps.last().undo->pending(store()));
    QVERIFY(!read.steps.last().undo->run(store()));
    QVERIFY(!store().messages().value(id).seen);
}

void tst_AIAssistant::localAnswers_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");

    // All five newsletters are unread, which gives the count of 5; none of these requests may
    // reach the model.
    QTest::newRow("count") << u"How many unread emails do I have?"_qs << u"5 matching emails."_qs;
    QTest::newRow("count in romanised Hindi") << u"kitne unread emails hain?"_qs << u"5 emails mile."_qs;
    QTest::newRow("this email with nothing open") << u"What does this email want from me?"_qs
                                                  << u"Open an email first, then ask about it."_qs;
    // No message mentions the destination, so there is no evidence and the fixed no-match reply is
    // returned.
    QTest::newRow("no evidence") << u"When does my flight to Zanzibar leave?"_qs
                                 << u"I couldn't find any mail that matches."_qs;
    // The newsletters carry no priority signal, so the priority question finds nothing.
    QTest::newRow("priority with nothing pressing") << u"anything urgent?"_qs
                                                    << u"I found no emails with priority signals in this inbox."_qs;
    QTest::newRow("priority in romanised Hindi") << u"koi zaroori email hai?"_qs
                                                 << u"Inbox mein priority signals wala koi email nahi mila."_qs;
}

void tst_AIAssistant::localAnswers()
{
    QFETCH(QString, request);
    QFETCH(QString, reply);

    addNewsletters();
    const AIService::AssistantAnswer result = ask(request);

    QCOMPARE(result.reply, reply);
    QVERIFY(result.steps.isEmpty());
    QVERIFY(result.foundIDs.isEmpty());
    QVERIFY(m_server->requests.isEmpty());
}

void tst_AIAssistant::priorityListsTheTopTwenty_data()
{
    QTest::addColumn<int>("waiting");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("listed");

    // Above 20 the reply adds that only the top 20 are shown; at exactly 20 it does not, and 1
    // takes the singular.
    QTest::newRow("25, English") << 25 << u"urgent"_qs
                                 << u"25 inbox threads may need your attention. Showing the top 20."_qs << 20;
    QTest::newRow("20, English: no top line") << 20 << u"anything important?"_qs
                                              << u"20 inbox threads may need your attention."_qs << 20;
    QTest::newRow("1, English") << 1 << u"urgent"_qs << u"1 inbox thread may need your attention."_qs << 1;
    QTest::newRow("25, romanised Hindi") << 25 << u"koi zaroori email hai?"_qs
                                         << u"Haan, 25 email threads dhyaan dene layak hain. Top 20 neeche hain."_qs << 20;
    QTest::newRow("1, romanised Hindi") << 1 << u"zaroori"_qs << u"Haan, ek email thread dhyaan dene layak hai."_qs << 1;
}

void tst_AIAssistant::priorityListsTheTopTwenty()
{
    QFETCH(int, waiting);
    QFETCH(QString, request);
    QFETCH(QString, reply);
    QFETCH(int, listed);

    const double now = Timestamp::now();
    for (int i = 0; i < waiting; ++i) {
        // Uids start at 100 and the dates step back one minute each; every message is marked as
        // needing a reply.
        MessageSummary &message = m_fixture->add(AIStoreFixture::inbox, std::uint32_t(100 + i), now - i * minute, ines,
                                                 u"Question %1"_qs.arg(i), u"Can you confirm?"_qs);
        message.needsReply = true;
        m_fixture->commit(message);
    }

    const AIService::AssistantAnswer result = ask(request);

    QCOMPARE(result.reply, reply);
    QCOMPARE(result.foundIDs.size(), listed);
    QCOMPARE(result.foundReasons.size(), listed);
    for (const QString &id : result.foundIDs)
        QCOMPARE(result.foundReasons.value(id), u"Needs a reply"_qs);
    QVERIFY(result.steps.isEmpty());
    QVERIFY(m_server->requests.isEmpty());
}

void tst_AIAssistant::searchRefinesThePreviousSearch()
{
    const QStringList ids = addNewsletters();
    // Marking Newsletter 1 read and committing it under the same id leaves four unread.
    MessageSummary read = store().messages().value(ids[0]);
    read.seen = true;
    m_fixture->commit(read);

    const AIService::AssistantAnswer first = ask(u"find newsletter"_qs);
    QCOMPARE(first.searchQuery, std::optional<QString>(u"find newsletter"_qs));
    QCOMPARE(first.foundIDs.size(), 5);
    QCOMPARE(first.steps.size(), 1);
    QCOMPARE(first.steps[0].text, u"Searching your mail"_qs);
    QCOMPARE(first.steps[0].detail, u"5 found"_qs);

    // The previous query and its found ids are passed, so the new words are appended to the query
    // and the search narrows to the four unread.
    const AIService::AssistantAnswer narrowed = ask(u"only unread"_qs, first.searchQuery, first.foundIDs);
    QCOMPARE(narrowed.searchQuery, std::optional<QString>(u"find newsletter only unread"_qs));
    QCOMPARE(narrowed.foundIDs.size(), 4);
    QVERIFY(!narrowed.foundIDs.contains(ids[0]));
    QCOMPARE(narrowed.steps[0].detail, u"4 found"_qs);
    // Both searches are answered locally, without a model request.
    QVERIFY(m_server->requests.isEmpty());

    // After a question that was not a search the same words are a question of their own.
    const AIService::AssistantAnswer asked = ask(u"only unread"_qs, u"what do the newsletters say?"_qs, first.foundIDs);
    QVERIFY(!asked.searchQuery);
    for (const AIService::AssistantStep &step : asked.steps)
        QVERIFY(step.text != u"Searching your mail");
}

void tst_AIAssistant::openMessageAndItsConversation()
{
    const double now = Timestamp::now();
    // A three-message thread: `ines` starts it, `ops` replies, and `ines` replies to that reply;
    // the middle one is passed as the open message.
    MessageSummary first = m_fixture->add(AIStoreFixture::inbox, 11, now - 3 * minute, ines, u"Roadmap"_qs, u"Draft attached"_qs);
    m_fixture->commit(first, u"Here is the roadmap draft. Comments by Friday, please."_qs);
    MessageSummary second = m_fixture->add(AIStoreFixture::inbox, 12, now - 2 * minute, ops, u"Re: Roadmap"_qs, u"Looks fine"_qs);
    second.inReplyTo = first.messageID;
    second.references = {first.messageID};
    m_fixture->commit(second, u"Looks fine to me."_qs);
    MessageSummary third = m_fixture->add(AIStoreFixture::inbox, 13, now - minute, ines, u"Re: Roadmap"_qs, u"Thanks"_qs);
    third.inReplyTo = second.messageID;
    third.references = {first.messageID, second.messageID};
    m_fixture->commit(third, u"Thanks, see the Friday deadline."_qs);
    answer(u"By Friday."_qs);

    const AIService::AssistantAnswer result = ask(u"When are comments due in this email?"_qs, std::nullopt, {}, second);

    QCOMPARE(result.reply, u"By Friday."_qs);
    // The expected order is the open message first, then the newer reply, then the thread's start.
    QCOMPARE(result.foundIDs, (QStringList{second.id, third.id, first.id}));
    QCOMPARE(result.steps.size(), 1);
    QCOMPARE(result.steps[0].icon, u"search-01"_qs);
    QCOMPARE(result.steps[0].text, u"Checked 3 matching emails"_qs);
    // The detail names the senders in that same order.
    QCOMPARE(result.steps[0].detail, u"ops, Ines Vega, Ines Vega"_qs);
    QVERIFY(!result.steps[0].undo);
    QCOMPARE(system(), AIPrompts::answerSystem());
    const QString sent = prompt();
    QVERIFY(sent.startsWith(u"Current question: When are comments due in this email?\n\nMail evidence:\n[1] From: "_qs));
    // Evidence is numbered in found order: the open message's body comes before [2], the newer
    // reply's body between [2] and [3], and the first message's body after [3].
    QVERIFY(sent.indexOf(u"Looks fine to me."_qs) < sent.indexOf(u"[2] "_qs));
    QVERIFY(sent.indexOf(u"[2] "_qs) < sent.indexOf(u"see the Friday deadline"_qs));
    QVERIFY(sent.indexOf(u"see the Friday deadline"_qs) < sent.indexOf(u"[3] "_qs));
    QVERIFY(sent.indexOf(u"[3] "_qs) < sent.indexOf(u"Comments by Friday, please."_qs));
}

void tst_AIAssistant::followUpCarriesThePreviousQuestion_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("followUp");

    // Requests starting with "and" or "aur", or using "their", are expected to carry the previous
    // question; the last row stands on its own.
    QTest::newRow("and ...") << u"and the newsletter?"_qs << true;
    QTest::newRow("aur ...") << u"aur newsletter?"_qs << true;
    QTest::newRow("their ...") << u"what is their newsletter about?"_qs << true;
    QTest::newRow("a question of its own") << u"what does the newsletter say?"_qs << false;
}

void tst_AIAssistant::followUpCarriesThePreviousQuestion()
{
    QFETCH(QString, request);
    QFETCH(bool, followUp);

    addNewsletters();
    answer(u"Nothing new."_qs);
    const AIService::AssistantAnswer result
        = ask(request, u"what did the weekly digest send?"_qs, {});

    QCOMPARE(result.reply, u"Nothing new."_qs);
    const QString line = u"Previous question for context: what did the weekly digest send?\n"_qs;
    QCOMPARE(prompt().contains(line), followUp);
    // The current question always comes first in the prompt, whether or not the previous one is
    // added.
    QVERIFY(prompt().startsWith(u"Current question: "_qs + request + u'\n'));
}

void tst_AIAssistant::followUpKeepsThePreviousLimits()
{
    const QStringList ids = addNewsletters();
    MessageSummary read = store().messages().value(ids[0]);
    read.seen = true;
    m_fixture->commit(read);
    answer(u"Nothing new."_qs);

    // The unread limit of the previous question holds for its follow-up, and for nothing else.
    ask(u"and the digest newsletter?"_qs, u"what do my unread newsletters say?"_qs);
    // Same previous question, but this request is not a follow-up, so the unread limit does not
    // carry over.
    ask(u"what does the digest newsletter say?"_qs, u"what do my unread newsletters say?"_qs);

    QCOMPARE(m_server->requests.size(), 2);
    // The read Newsletter 1 is left out of the follow-up's evidence while the unread Newsletter 2
    // is in; the trailing newline makes each check match the whole subject line.
    QVERIFY(!prompt(0).contains(u"Subject: Newsletter 1\n"_qs));
    QVERIFY(prompt(0).contains(u"Subject: Newsletter 2\n"_qs));
    QVERIFY(prompt(1).contains(u"Subject: Newsletter 1\n"_qs));
}

void tst_AIAssistant::emptyAnswerIsAnError()
{
    addNewsletters();
    // The server answers 200 with empty content, which must surface as an AIError rather than an
    // empty reply.
    answer(QString());
    try {
        ask(u"what does the newsletter say?"_qs);
        QFAIL("an empty answer must fail");
    } catch (const AIError &error) {
        QCOMPARE(error.description(), u"The AI didn't answer."_qs);
    }
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_AIAssistant)
#include "tst_AIAssistant.moc"
