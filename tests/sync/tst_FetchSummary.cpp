/*
 * Tests FetchSummary::summary and MessagePreview::of. Each case builds a FetchItem the way a
 * summary FETCH answer arrives, with UID 42, flags, the headers, optionally the text and Gmail
 * labels, and turns it into a MessageSummary for account "acc" in a folder of a chosen role at a
 * fixed clock. The data rows give inputs beside expected fields; the other slots check how
 * headers, flags and labels reach the summary, which folder roles allow derived conclusions, and
 * how many known senders make a sender new.
 */
#include "FetchSummary.h"
#include "MessagePreview.h"

#include <QTest>

// Needed so FolderRole can serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(FolderRole)

namespace {

// Passed as the current time, so a message without a Date header is dated exactly here, as
// fallbacks() checks.
constexpr double now = 1'800'000'000;

// Every header goes under the one key BODY[HEADER.FIELDS (FROM TO)] whatever it holds; the tests
// expect Subject, Date and the rest to be read from it too. FLAGS is always present, possibly
// empty; X-GM-LABELS only when labels are given.
FetchItem answer(const QByteArray &headers, std::optional<QByteArray> text = std::nullopt,
                 QStringList flags = {}, QStringList labels = {})
{
    FetchItem item;
    // UID 42 is the last part of the id that headers() checks.
    item.values.insert(u"UID"_qs, IMAPValue::atom(u"42"_qs));
    QList<IMAPValue> flagValues;
    for (const QString &f : flags)
        flagValues.append(IMAPValue::atom(f));
    item.values.insert(u"FLAGS"_qs, IMAPValue::list(flagValues));
    item.values.insert(u"BODY[HEADER.FIELDS (FROM TO)]"_qs, IMAPValue::string(headers));
    if (text)
        item.values.insert(u"BODY[TEXT]<0>"_qs, IMAPValue::string(*text));
    if (!labels.isEmpty()) {
        QList<IMAPValue> labelValues;
        for (const QString &l : labels)
            labelValues.append(IMAPValue::atom(l));
        item.values.insert(u"X-GM-LABELS"_qs, IMAPValue::list(labelValues));
    }
    return item;
}

// The raw path stays INBOX whatever the role, so the id is the same in every case.
Folder folder(FolderRole role)
{
    Folder f;
    f.accountID = u"acc"_qs;
    f.rawPath = u"INBOX"_qs;
    f.role = role;
    return f;
}

Account account()
{
    Account a;
    a.id = u"acc"_qs;
    a.email = u"me@example.test"_qs;
    return a;
}

// qFatal stops the whole test run when no summary comes back, so the case that expects none calls
// FetchSummary::summary directly.
MessageSummary made(const QByteArray &headers, std::optional<QByteArray> text = std::nullopt,
                    QStringList flags = {}, FolderRole role = FolderRole::inbox, QStringList labels = {},
                    QSet<QString> known = {})
{
    const auto s = FetchSummary::summary(answer(headers, text, flags, labels), folder(role), account(), known, now);
    if (!s)
        qFatal("no summary");
    return *s;
}

} // namespace

// The list record from one summary FETCH answer, and the one-line preview.
class tst_FetchSummary : public QObject {
    Q_OBJECT
private slots:
    void previewText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        // Everything from the attribution line down is cut, and the blank lines between greeting
        // and thanks fold into one space.
        QTest::newRow("history and quotes cut")
            << u"Hi Sam,\r\n\r\nThanks!\r\n\r\nOn Mon, 1 Jan 2024, Ann wrote:\r\n> earlier"_qs << u"Hi Sam, Thanks!"_qs;
        // An attribution at the very start of the text is not cut.
        QTest::newRow("attribution at the very start stays")
            << u"On Monday, Ann wrote: hi"_qs << u"On Monday, Ann wrote: hi"_qs;
        QTest::newRow("outlook separator") << u"Yes\n-----Original Message-----\nold"_qs << u"Yes"_qs;
        QTest::newRow("From then Sent") << u"Yes\nFrom: Ann\nSent: today\nold"_qs << u"Yes"_qs;
        // The expected double spaces show the placeholders leave the spaces around them unfolded;
        // U+200C and U+034F vanish, joining c and d.
        QTest::newRow("placeholders and joiners")
            << u"a [image: logo.png] b [cid:x@y] c\u200C\u034Fd"_qs << u"a  b  cd"_qs;
        QTest::newRow("white space folded") << u"  a\t\tb \n\n c  "_qs << u"a b c"_qs;
        QTest::newRow("240 characters") << QString(300, u'x') << QString(240, u'x');
        // The combining accent makes the first character two code units: 250 characters in 251
        // units are cut to 240 characters in 241 units.
        QTest::newRow("characters, not code units")
            << QString(250, u'e').replace(0, 1, u"e\u0301"_qs) << u"e\u0301"_qs + QString(239, u'e');
    }
    void previewText()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(MessagePreview::of(text), preview);
    }

    void headers()
    {
        // References split on spaces and commas alike; In-Reply-To takes the first of two IDs;
        // Message-ID loses its padding and angle brackets.
        const MessageSummary s = made("From: Ann <ann@example.test>, Bob <bob@example.test>\r\n"
                                      "Subject: =?UTF-8?Q?Caf=C3=A9?=\r\n"
                                      "References: <a@x> <b@x>,<c@x>\r\n"
                                      "In-Reply-To: <b@x> <c@x>\r\n"
                                      "Message-ID:  <id@x> \r\n"
                                      "Date: Tue, 14 Jan 2025 10:00:00 +0000\r\n\r\n");
        QCOMPARE(s.from.email, u"ann@example.test"_qs);
        QCOMPARE(s.subject, u"Café"_qs);
        QCOMPARE(s.references, (QList<QString>{u"a@x"_qs, u"b@x"_qs, u"c@x"_qs}));
        QCOMPARE(s.inReplyTo, std::optional<QString>(u"b@x"_qs));
        QCOMPARE(s.messageID, u"id@x"_qs);
        // Account, raw path and UID joined by U+0001.
        QCOMPARE(s.id, u"acc\u0001INBOX\u000142"_qs);
        // 14 Jan 2025 10:00 UTC: 1735689600 for 1 Jan, plus 13 days (1123200 s) and 10 hours
        // (36000 s).
        QCOMPARE(s.date, 1736848800.0);
    }

    void fallbacks()
    {
        // Empty angle brackets give no In-Reply-To at all.
        const MessageSummary s = made("In-Reply-To: <>\r\n\r\n");
        QCOMPARE(s.from.name, u"Unknown sender"_qs);
        QCOMPARE(s.from.email, QString());
        QCOMPARE(s.subject, u"(No subject)"_qs);
        QCOMPARE(s.inReplyTo, std::nullopt);
        QCOMPARE(s.messageID, QString());
        QCOMPARE(s.date, now);
        QVERIFY(s.to.isEmpty());
        // 4294967296 is 2^32, one past the largest quint32, so the UID cannot be read and no
        // record is made.
        FetchItem noUID = answer("\r\n");
        noUID.values.insert(u"UID"_qs, IMAPValue::atom(u"4294967296"_qs));
        QCOMPARE(FetchSummary::summary(noUID, folder(FolderRole::inbox), account(), {}, now), std::nullopt);
    }

    void importance_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("important");
        // A trailing comment after the priority number is ignored; only priority 1 counts, not 3.
        QTest::newRow("X-Priority 1 with comment") << QByteArray("X-Priority: 1 (Highest)\r\n\r\n") << QStringList()
                                                   << true;
        QTest::newRow("X-Priority 3") << QByteArray("X-Priority: 3\r\n\r\n") << QStringList() << false;
        QTest::newRow("Importance HIGH") << QByteArray("Importance: HIGH\r\n\r\n") << QStringList() << true;
        QTest::newRow("Gmail label exact") << QByteArray("\r\n") << QStringList{u"\\Important"_qs} << true;
        // The Gmail label is matched case by case: only \Important counts.
        QTest::newRow("Gmail label other case") << QByteArray("\r\n") << QStringList{u"\\important"_qs} << false;
    }
    void importance()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QStringList, labels);
        QFETCH(bool, important);
        QCOMPARE(made(headers, std::nullopt, {}, FolderRole::inbox, labels).important, important);
    }

    void flagsAndDrafts()
    {
        // Flags are matched regardless of case, while a draft comes from the folder's drafts role
        // without a \Draft flag.
        const MessageSummary s = made("\r\n", std::nullopt, {u"\\SEEN"_qs, u"\\flagged"_qs, u"\\Answered"_qs});
        QVERIFY(s.seen && s.flagged && s.answered && !s.isDraft);
        QVERIFY(made("\r\n", std::nullopt, {}, FolderRole::drafts).isDraft);
    }

    void unsubscribe()
    {
        const MessageSummary both = made("List-Unsubscribe: <https://example.test/u>\r\n"
                                         "List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n\r\n");
        // The link keeps its angle brackets; one-click needs both headers, as the next check
        // shows.
        QCOMPARE(both.listUnsubscribe, std::optional<QString>(u"<https://example.test/u>"_qs));
        QVERIFY(both.oneClickUnsubscribe);
        QVERIFY(!made("List-Unsubscribe-Post: List-Unsubscribe=One-Click\r\n\r\n").oneClickUnsubscribe);
    }

    // Conclusions (code, needs-reply, new sender) only for inbox, archive, spam and other folders.
    void conclusions_data()
    {
        QTest::addColumn<FolderRole>("role");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("inbox") << FolderRole::inbox << true;
        QTest::newRow("other") << FolderRole::other << true;
        QTest::newRow("sent") << FolderRole::sent << false;
        QTest::newRow("trash") << FolderRole::trash << false;
    }
    void conclusions()
    {
        QFETCH(FolderRole, role);
        QFETCH(bool, drawn);
        QSet<QString> known;
        // Twenty-one addresses, one past the twenty at which no sender counts as new; ann is not
        // among them.
        for (int i = 0; i < 21; ++i)
            known.insert(u"k%1@example.test"_qs.arg(i));
        const QByteArray headers = "From: Ann <ann@example.test>\r\nSubject: Your code\r\n"
                                   "Date: Mon, 12 Jan 2027 08:00:00 +0000\r\n"
                                   "Content-Type: text/plain; charset=utf-8\r\n\r\n";
        const MessageSummary s
            = made(headers, QByteArray("Your verification code is 482913.\r\n"), {}, role, {}, known);
        QCOMPARE(s.code.has_value(), drawn);
        QCOMPARE(s.isNewSender, drawn);
        // The preview is drawn in every role, unlike code and new-sender.
        QCOMPARE(s.preview, u"Your verification code is 482913."_qs);
    }

    // Codes without a digit, digits of another script and links found only in the HTML still reach
    // the detectors; text that cannot hold either gives nothing.
    void signInCodesAndLinks_data()
    {
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("link");
        QTest::newRow("letters and a hyphen") << QByteArray("Your login code") << QByteArray("text/plain")
                                              << QByteArray("Enter QZKM-WXYZ to continue.") << u"QZKM-WXYZ"_qs << QString();
        QTest::newRow("Arabic-Indic digits")
            << QByteArray("Your verification code") << QByteArray("text/plain")
            << u"Your verification code is \u0664\u0668\u0662\u0669\u0661\u0663."_qs.toUtf8()
            << u"\u0664\u0668\u0662\u0669\u0661\u0663"_qs << QString();
        QTest::newRow("no digit, no hyphen") << QByteArray("Your code") << QByteArray("text/plain")
                                             << QByteArray("Hello there, nothing to enter today.") << QString() << QString();
        // The link is taken from the href, not from visible text.
        QTest::newRow("link only in the HTML")
            << QByteArray("Sign in to Example") << QByteArray("text/html")
            << QByteArray("<p>Click below to sign in</p><a href=\"https://app.example/login?token=abc\">Sign in</a>")
            << QString() << u"https://app.example/login?token=abc"_qs;
        QTest::newRow("link in the text") << QByteArray("Sign in to Example") << QByteArray("text/plain")
                                          << QByteArray("Use this magic link: https://app.example/magic/abc123")
                                          << QString() << u"https://app.example/magic/abc123"_qs;
        // Sign-in words alone give no link.
        QTest::newRow("sign-in words, no link") << QByteArray("Sign in to Example") << QByteArray("text/plain")
                                                << QByteArray("Open the app to sign in.") << QString() << QString();
    }
    void signInCodesAndLinks()
    {
        QFETCH(QByteArray, subject);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, text);
        QFETCH(QString, code);
        QFETCH(QString, link);
        // The Content-Type header decides whether the text is read as plain or as HTML.
        const MessageSummary s = made("From: Ann <ann@example.test>\r\nSubject: " + subject + "\r\nContent-Type: "
                                          + contentType + "; charset=utf-8\r\n\r\n",
                                      text);
        QCOMPARE(s.code.value_or(QString()), code);
        QCOMPARE(s.magicLink.value_or(QString()), link);
    }

    void newSenderNeedsMoreThanTwentyKnown()
    {
        QSet<QString> known;
        for (int i = 0; i < 20; ++i)
            known.insert(u"k%1@example.test"_qs.arg(i));
        // With exactly twenty known senders, an unknown one is not new; a twenty-first makes it
        // so.
        QVERIFY(!made("From: ann@example.test\r\n\r\n", std::nullopt, {}, FolderRole::inbox, {}, known).isNewSender);
        known.insert(u"one-more@example.test"_qs);
        QVERIFY(made("From: ann@example.test\r\n\r\n", std::nullopt, {}, FolderRole::inbox, {}, known).isNewSender);
    }

    void htmlOnlyPreview()
    {
        // Tags are stripped and the one-pixel image adds nothing to the preview.
        const MessageSummary s = made("Content-Type: text/html; charset=utf-8\r\n\r\n",
                                      QByteArray("<p>Hello <b>there</b></p><img src=\"https://t.example/p.gif\" "
                                                 "width=\"1\" height=\"1\">"));
        QCOMPARE(s.preview, u"Hello there"_qs);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_FetchSummary)
#include "tst_FetchSummary.moc"
