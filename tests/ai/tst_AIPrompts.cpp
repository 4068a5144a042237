/*
 * Pins the exact text that AIPrompts and AIMaterial produce for a model. initTestCase fixes the
 * arguments, TZ and the default locale before any data function runs, because the expected strings
 * contain formatted dates. Golden rows compare system prompts with files in the test data's
 * prompts folder. The other tests each build their own AIStoreFixture store and check how message
 * text is cut, which earlier messages a thread contributes, the sender and recipient line, and the
 * style note.
 */
#include "AIMaterial.h"
#include "AIPrompts.h"
#include "AIStoreFixture.h"
#include "RunTask.h"
#include "TestModes.h"
#include "TestPaths.h"

#include <QFile>
#include <QtTest>

// The texts sent to a model, pinned byte for byte with a fixed locale (en_US), time zone (Berlin) and
// dates: system texts against golden files, and the prompt material cut the way the limits say.
class tst_AIPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void goldens_data();
    void goldens();
    void messageText_data();
    void messageText();
    void threadTakesTwoEarlierMessages();
    void roles_data();
    void roles();
    void styleNote_data();
    void styleNote();
};

namespace {

const MailAddress ines{u"Ines Vega"_qs, u"ines@vega.example"_qs};
const MailAddress support{u"Support Team"_qs, u"help@desk.example"_qs};
const MailAddress ops{QString(), u"ops@desk.example"_qs};
// Seconds in a day, because the fixture's timestamps are in seconds.
constexpr double day = 86'400;

// When the file is missing, returns a marker text instead of failing, so the comparison fails and
// names the missing golden.
QString golden(const QString &name)
{
    QFile file(TestSupport::testDataFolder() + u"/prompts/"_qs + name + u".txt"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return u"(missing golden "_qs + name + u')';
    return QString::fromUtf8(file.readAll());
}

// "Dec 9, 2026, 3:20 PM" in ICU 72's en_US, whose time has a narrow no-break space before "PM".
const QString fixedDate = u"Dec 9, 2026, 3:20\u202FPM"_qs;

} // namespace

// QtTest runs initTestCase before every data function, so the time zone and locale set here are
// already in force when the golden rows and expected dates are formatted.
void tst_AIPrompts::initTestCase()
{
    TestModes::setArguments({u"tst_AIPrompts"_qs});
    qputenv("TZ", "Europe/Berlin");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_AIPrompts::goldens_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("file");

    // The second argument carries extra instructions. The blank row expects a golden with the
    // whitespace kept rather than dropped.
    QTest::newRow("summary, points, in German") << AIPrompts::summarySystem(SummaryKind::points, u"in German"_qs)
                                                << u"summary-points-german"_qs;
    QTest::newRow("summary, short, blank instructions kept") << AIPrompts::summarySystem(SummaryKind::short_, u"  "_qs)
                                                             << u"summary-short-blanks"_qs;
    QTest::newRow("summary, detailed") << AIPrompts::summarySystem(SummaryKind::detailed, QString()) << u"summary-detailed"_qs;

    // The writing instructions are stored before styleNote is called, so the reply-new golden
    // includes them. The built strings are copied into the rows, so they outlive this fixture.
    AIStoreFixture fixture;
    AppSettings settings = fixture.store().settings();
    settings.writingInstructions = u"Keep it short."_qs;
    fixture.store().setSettings(settings);
    const MessageSummary lunch = fixture.add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Lunch"_qs, u"Tuesday?"_qs);
    QTest::newRow("new reply") << AIPrompts::replySystem(false, AIMaterial::roles(lunch, fixture.store()),
                                                         AIMaterial::styleNote(fixture.store()), u"tell them Tuesday works"_qs)
                               << u"reply-new"_qs;
    // true requests a revision, and the empty style note checks the text without it.
    QTest::newRow("revision without style note")
        << AIPrompts::replySystem(true, AIMaterial::roles(lunch, fixture.store()), QString(), u"make it warmer"_qs)
        << u"reply-revision"_qs;

    // A default NewMessage with only a note set covers the case with no sender and no recipient.
    AIPrompts::NewMessage nobody;
    nobody.note = u"ask about the invoice"_qs;
    QTest::newRow("new message, no recipient, no sender") << AIPrompts::newMessageSystem(nobody) << u"new-nobody"_qs;
    AIPrompts::NewMessage greeting;
    greeting.senderName = u"Noor Adler"_qs;
    greeting.senderFirstName = u"Noor"_qs;
    greeting.recipientFirstNames = {u"Ines"_qs, u"Support"_qs};
    // Three recipients but only two first names, with the last recipient given as a bare address.
    // The subject keeps its surrounding spaces for the golden to settle.
    greeting.recipients = {u"Ines Vega <ines@vega.example>"_qs, u"Support Team <help@desk.example>"_qs, ops.email};
    greeting.subject = u" Lunch "_qs;
    greeting.history = {u"- 8 Dec, they wrote: Lunch on Friday?. Shall we try the new place?"_qs,
                        u"- 2 Dec, you wrote: Slides. Here are the slides from today."_qs};
    greeting.current = u"Hi Ines,"_qs;
    greeting.note = u"kaise ho, say hi to Ines"_qs;
    greeting.greeting = true;
    greeting.hasSignature = true;
    QTest::newRow("new message, greeting with history, signed") << AIPrompts::newMessageSystem(greeting) << u"new-greeting"_qs;
    QTest::newRow("new message prompt") << AIPrompts::newMessagePrompt(greeting) << u"new-prompt"_qs;

    QTest::newRow("question") << AIPrompts::questionSystem() << u"question-system"_qs;
    // The golden covers the suggestions system text with the JSON suffix appended.
    QTest::newRow("suggestions as JSON") << AIPrompts::suggestionsSystem() + AIPrompts::suggestionsJSONSuffix
                                         << u"suggestions-system"_qs;
    QTest::newRow("mailbox question") << AIPrompts::answerSystem() << u"answer-system"_qs;
    QTest::newRow("assistant plan") << AIPrompts::assistantSystem(AIMaterial::todayLine(AIStoreFixture::now()), u"archive"_qs)
                                    << u"assistant-system"_qs;
    QTest::newRow("grammar fix") << AIPrompts::grammarSystem << u"grammar-system"_qs;
    QTest::newRow("translation to Hinglish") << AIPrompts::translationSystem(u"hinglish"_qs, u"Hinglish"_qs, 2)
                                             << u"translate-hinglish"_qs;
    QTest::newRow("translation to Chinese") << AIPrompts::translationSystem(u"zh-Hans"_qs, u"Chinese"_qs, 12)
                                            << u"translate-chinese"_qs;
}

void tst_AIPrompts::goldens()
{
    QFETCH(QString, built);
    QFETCH(QString, file);
    QCOMPARE(built, golden(file));
}

// Each row gives a preview, the body parts as text then HTML, a recipient count, a character limit
// and the expected text. An empty list stores no body, and a null entry leaves that part unset.
void tst_AIPrompts::messageText_data()
{
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QStringList>("body");
    QTest::addColumn<int>("recipients");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("expected");

    const QString head = u"From: Ines Vega <ines@vega.example>\nTo: Noor Adler <noor@fixture.example>\nDate: "_qs + fixedDate
        + u"\nSubject: Offer\n"_qs;
    QTest::newRow("no body: the preview") << u"Short preview"_qs << QStringList() << 1 << 2500
                                          << head + u"Preview: Short preview"_qs;
    QTest::newRow("plain text body") << u"p"_qs << QStringList{u"Hello Noor,\n> quoted line\nBye"_qs} << 1 << 2500
                                     << head + u"Message: Hello Noor,\n> quoted line\nBye"_qs;
    // 3000 characters are cut to exactly 2500, with nothing added at the cut.
    QTest::newRow("long body cut to the limit") << u"p"_qs << QStringList{QString(3000, u'a')} << 1 << 2500
                                                << head + u"Message: "_qs + QString(2500, u'a');
    // हिंदी is two characters of five UTF-16 units: the cut counts characters.
    QTest::newRow("Hindi cut by characters") << u"p"_qs << QStringList{u"हिंदी हिंदी"_qs} << 1 << 3
                                             << head + u"Message: हिंदी "_qs;
    QTest::newRow("German and Japanese kept") << u"p"_qs << QStringList{u"Grüße aus Köln 東京で会いましょう"_qs} << 1 << 2500
                                              << head + u"Message: Grüße aus Köln 東京で会いましょう"_qs;
    // Text that is only whitespace falls through to the HTML, whose tags are removed.
    QTest::newRow("blank text: HTML") << u"p"_qs << QStringList{u" \n "_qs, u"<p>Hi <b>Noor</b></p>"_qs} << 1 << 2500
                                      << head + u"Message: Hi Noor"_qs;
    // With both parts null, the preview is used but appears under the Message label.
    QTest::newRow("body of neither: preview under Message") << u"Short preview"_qs << QStringList{QString(), QString()} << 1
                                                            << 2500 << head + u"Message: Short preview"_qs;
    QString many;
    for (int i = 0; i < 40; ++i)
        many += (i ? u", "_qs : QString()) + u"Person Number %1 With A Long Name <p%1@many.example>"_qs.arg(i);
    // The To line is cut at 240 characters, even partway through a name.
    QTest::newRow("forty recipients: 240 characters")
        << u"Short preview"_qs << QStringList() << 40 << 2500
        << u"From: Ines Vega <ines@vega.example>\nTo: "_qs + many.left(240) + u"\nDate: "_qs + fixedDate
            + u"\nSubject: Offer\nPreview: Short preview"_qs;
}

void tst_AIPrompts::messageText()
{
    QFETCH(QString, preview);
    QFETCH(QStringList, body);
    QFETCH(int, recipients);
    QFETCH(int, limit);
    QFETCH(QString, expected);
    AIStoreFixture fixture;
    MessageSummary &message = fixture.add(AIStoreFixture::inbox, 1, AIStoreFixture::now(), ines, u"Offer"_qs, preview);
    // Replaces the fixture's single default recipient with the numbered list.
    if (recipients > 1) {
        message.to.clear();
        for (int i = 0; i < recipients; ++i)
            message.to << MailAddress{u"Person Number %1 With A Long Name"_qs.arg(i), u"p%1@many.example"_qs.arg(i)};
    }
    fixture.commit(message);
    if (!body.isEmpty()) {
        MessageBody stored;
        // isNull, not isEmpty, so a null entry never sets that part, while an empty or blank
        // string is still stored.
        if (!body.value(0).isNull())
            stored.text = body.value(0);
        if (body.size() > 1 && !body[1].isNull())
            stored.html = body[1];
        fixture.store().setBody(message.id, stored);
    }
    QCOMPARE(AIMaterial::messageText(message, fixture.store(), limit), expected);
}

// Seven messages one day apart, each replying to the one before and all referring to the first.
// Each body is 20 copies of u'a' + uid, so uid 4 is e, uid 5 is f, uid 6 is g and uid 7 is h.
void tst_AIPrompts::threadTakesTwoEarlierMessages()
{
    AIStoreFixture fixture;
    const double start = AIStoreFixture::now() - 10 * day;
    QList<MessageSummary> thread;
    for (std::uint32_t uid = 1; uid <= 7; ++uid) {
        MessageSummary &message = fixture.add(AIStoreFixture::inbox, uid, start + uid * day, ines,
                                              u"Plan"_qs, u"Preview %1"_qs.arg(uid));
        message.messageID = u"t%1@vega.example"_qs.arg(uid);
        if (uid > 1) {
            message.inReplyTo = u"t%1@vega.example"_qs.arg(uid - 1);
            message.references = {u"t1@vega.example"_qs};
        }
        fixture.commit(message, QString(20, QChar(u'a' + uid)));
        thread << message;
    }
    // thread[5] is uid 6. Its five earlier messages contribute uids 4 and 5, older first, each cut
    // to 40 / 4 = 10 characters, while the target keeps all 20 characters because that is under
    // the limit.
    const QString text = TestSupport::run(AIMaterial::threadText(thread[5], fixture.store(), 40));
    // Five earlier messages give the two newest, older first, each cut to a quarter of the limit; the
    // later seventh message is never context.
    const QStringList parts = text.split(u"\n\n=====\n\n"_qs);
    QCOMPARE(parts.size(), 3);
    QVERIFY(parts[0].startsWith(u"Email to reply to:\nFrom: Ines Vega"_qs));
    QVERIFY(parts[0].endsWith(u"Message: "_qs + QString(20, u'g')));
    QVERIFY(parts[1].endsWith(u"Message: "_qs + QString(10, u'e')));
    QVERIFY(parts[2].endsWith(u"Message: "_qs + QString(10, u'f')));

    // The first message has nothing earlier, so only the target appears and there is no separator.
    const QString first = TestSupport::run(AIMaterial::threadText(thread[0], fixture.store(), 40));
    QVERIFY(!first.contains(u"====="_qs));
}

// Each row gives a folder, the recipients used when the message is the user's own, the account's
// sender name and the expected line. A single named recipient gives a first-name greeting, and two
// or more, a nameless address or no recipient gives a greeting without a name.
void tst_AIPrompts::roles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QList<MailAddress>>("to");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("expected");
    const MailAddress adler{u"Ines Noor Adler"_qs, u"ines@adler.example"_qs};
    QTest::newRow("reply to a person") << AIStoreFixture::inbox << QList<MailAddress>() << u"Noor Adler"_qs
                                       << u"Write from noor@fixture.example to Ines Vega <ines@vega.example>. Use Ines in the greeting. Sign as Noor."_qs;
    QTest::newRow("own message to one person") << AIStoreFixture::sent << QList<MailAddress>{adler} << u"Noor Adler"_qs
                                               << u"Write from noor@fixture.example to Ines Noor Adler <ines@adler.example>. Use Ines in the greeting. Sign as Noor."_qs;
    QTest::newRow("own message to two people") << AIStoreFixture::sent << QList<MailAddress>{adler, support} << u"Noor Adler"_qs
                                               << u"Write from noor@fixture.example to Ines Noor Adler <ines@adler.example>. Use a greeting without a name. Sign as Noor."_qs;
    QTest::newRow("own message to a nameless address") << AIStoreFixture::sent << QList<MailAddress>{ops} << QString()
                                                       << u"Write from noor@fixture.example to ops@desk.example. Use a greeting without a name. Omit the signature."_qs;
    QTest::newRow("own message to nobody") << AIStoreFixture::sent << QList<MailAddress>() << u"Noor"_qs
                                           << u"Write from noor@fixture.example to the reply recipient. Use a greeting without a name. Sign as Noor."_qs;
}

void tst_AIPrompts::roles()
{
    QFETCH(QString, folder);
    QFETCH(QList<MailAddress>, to);
    QFETCH(QString, senderName);
    QFETCH(QString, expected);
    AIStoreFixture fixture;
    QList<Account> accounts = fixture.store().accounts();
    // An empty sender name gives "Omit the signature". Both "Noor Adler" and "Noor" sign as Noor.
    accounts[0].senderName = senderName;
    fixture.store().setAccounts(accounts);
    const bool mine = folder == AIStoreFixture::sent;
    // An alias counts as the user's own address.
    const MailAddress from = mine ? MailAddress{u"Noor"_qs, u"N.Adler@alias.example"_qs} : ines;
    MessageSummary &message = fixture.add(folder, 1, AIStoreFixture::now(), from, u"Plan"_qs, u"p"_qs);
    // A received message keeps the fixture's default recipients, and its line addresses the sender
    // instead.
    if (mine)
        message.to = to;
    QCOMPARE(AIMaterial::roles(message, fixture.store()), expected);
}

// Each row gives the writing instructions, whether to write in the user's style, the provider and
// the expected note. With no instructions and no style request, the note is empty.
void tst_AIPrompts::styleNote_data()
{
    QTest::addColumn<QString>("instructions");
    QTest::addColumn<bool>("style");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("expected");
    const int hosted = int(AIProvider::openAI);
    QTest::newRow("nothing to say") << QString() << false << hosted << QString();
    QTest::newRow("instructions only") << u"Be direct."_qs << false << hosted << u"The user's instructions for writing: Be direct."_qs;
    // Of the four sent messages, only uid 4, the newest, has a body: its 700 characters are cut to
    // 600. uids 3 and 2 fall back to their previews, uid 1 is left out as the fourth oldest, and
    // the inbox message is never used as a sample.
    QTest::newRow("samples: three newest sent, body text then preview")
        << u"Be direct."_qs << true << hosted
        << u"The user's instructions for writing: Be direct.\n\nWrite the way the user writes. Examples of their recent emails:\n---\n"_qs
               + QString(600, u'x') + u"\n---\nSent preview 3\n---\nSent preview 2"_qs;
    // For the on-device provider the whole note, prefix included, is cut to 1200 characters.
    QTest::newRow("on-device: 1200 characters at most")
        << QString(1500, u'i') << false << int(AIProvider::apple)
        << (u"The user's instructions for writing: "_qs + QString(1500, u'i')).left(1200);
}

void tst_AIPrompts::styleNote()
{
    QFETCH(QString, instructions);
    QFETCH(bool, style);
    QFETCH(int, provider);
    QFETCH(QString, expected);
    AIStoreFixture fixture;
    AppSettings settings = fixture.store().settings();
    settings.writingInstructions = instructions;
    settings.writeInMyStyle = style;
    settings.aiProvider = AIProvider(provider);
    fixture.store().setSettings(settings);
    const MailAddress me{u"Noor Adler"_qs, AIStoreFixture::me};
    for (std::uint32_t uid = 1; uid <= 4; ++uid) {
        // uid 1 is four days old and uid 4 one day old, so higher uids are newer.
        const MessageSummary message = fixture.add(AIStoreFixture::sent, uid, AIStoreFixture::now() - (5 - uid) * day, me,
                                                   u"Sent %1"_qs.arg(uid), u"Sent preview %1"_qs.arg(uid));
        // Only uid 4 is committed with a body, and the others have nothing stored but their
        // preview.
        fixture.commit(message, uid == 4 ? std::optional<QString>(QString(700, u'x')) : std::nullopt);
    }
    const MessageSummary received = fixture.add(AIStoreFixture::inbox, 9, AIStoreFixture::now(), ines, u"In"_qs, u"Inbox"_qs);
    fixture.commit(received);
    QCOMPARE(AIMaterial::styleNote(fixture.store()), expected);
}

// Runs with a QCoreApplication only, because nothing here needs widgets.
QTEST_GUILESS_MAIN(tst_AIPrompts)
#include "tst_AIPrompts.moc"
