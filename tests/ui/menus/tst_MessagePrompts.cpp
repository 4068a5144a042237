/*
 * Drives LabelPrompt and MessageExport against a MenuStore. The label test opens the prompt for
 * two messages in different accounts, then answers it or cancels it. It reads back the store's
 * label list and the label names each message carries. The export tests check how fileName maps
 * subjects to names within 255 UTF-8 bytes, then run saveEML, cancel and save against a raw source
 * saved through Persistence.
 */
#include "LabelPrompt.h"
#include "MenuStore.h"
#include "MessageExport.h"
#include "Persistence.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The label prompt's names and outcomes, and the .eml export: its file names from hostile
// subjects, the bytes it writes, and the cases where it writes nothing.
class tst_MessagePrompts : public QObject {
    Q_OBJECT

private slots:
    // Receipts is created before each run, so labels lists it first and any new name follows it.
    void labelPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("labels");
        // The label the messages carry afterwards; empty for none.
        QTest::addColumn<QString>("applied");
        QTest::newRow("new name") << u"Travel"_qs << false << QStringList{u"Receipts"_qs, u"Travel"_qs} << u"Travel"_qs;
        QTest::newRow("spaces and tabs at the ends are trimmed")
            << u" \tTravel plans  "_qs << false << QStringList{u"Receipts"_qs, u"Travel plans"_qs} << u"Travel plans"_qs;
        // A name that differs only in case reuses Receipts: no second label is made, and both
        // messages get the existing one.
        QTest::newRow("existing name in another case") << u"RECEIPTS"_qs << false << QStringList{u"Receipts"_qs}
                                                       << u"Receipts"_qs;
        // Rejected names still close the prompt, as the checks in labelPrompt require for every
        // row.
        QTest::newRow("empty: rejected") << QString() << false << QStringList{u"Receipts"_qs} << QString();
        QTest::newRow("only spaces: rejected") << u"  \t "_qs << false << QStringList{u"Receipts"_qs} << QString();
        QTest::newRow("cancel") << u"Travel"_qs << true << QStringList{u"Receipts"_qs} << QString();
    }
    void labelPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QStringList, labels);
        QFETCH(QString, applied);
        MenuStore fixture;
        fixture.store().organiser().createLabel(u"Receipts"_qs);
        const QString first = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        const QString second = fixture.add(u"home"_qs, u"INBOX"_qs, 2);
        LabelPrompt prompt(fixture.store());
        // openChanged is counted from here, so the two expected emissions are the open from ask()
        // and the close from add() or cancel().
        QSignalSpy opened(&prompt, &LabelPrompt::openChanged);
        prompt.ask({first, second});
        QVERIFY(prompt.isOpen());
        if (cancel)
            prompt.cancel();
        else
            prompt.add(typed);
        QVERIFY(!prompt.isOpen());
        QCOMPARE(opened.size(), 2);
        QStringList names;
        for (const MailLabel &label : fixture.store().labels())
            names << label.name;
        QCOMPARE(names, labels);
        // The label ids on each message are mapped back to names through the store's list, so the
        // comparison is by name.
        for (const QString &id : {first, second}) {
            QStringList carried;
            for (const QString &labelID : fixture.message(id).labelIDs) {
                for (const MailLabel &label : fixture.store().labels())
                    if (label.id == labelID)
                        carried << label.name;
            }
            QCOMPARE(carried, applied.isEmpty() ? QStringList() : QStringList{applied});
        }
        // A closed prompt takes no answer.
        prompt.add(u"Late"_qs);
        QCOMPARE(fixture.store().labels().size(), labels.size());
    }

    // With no ids the label is still made, and put on nothing.
    void labelPromptWithoutIds()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        LabelPrompt prompt(fixture.store());
        prompt.ask({});
        prompt.add(u"Later"_qs);
        // MenuStore starts with no labels, so a count of one means "Later" was made.
        QCOMPARE(fixture.store().labels().size(), 1);
        QVERIFY(fixture.message(id).labelIDs.isEmpty());
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"Quarterly report"_qs << u"Quarterly report.eml"_qs;
        QTest::newRow("empty") << QString() << u"Message.eml"_qs;
        // Each slash becomes "-", and the spaces are kept.
        QTest::newRow("slashes") << u"Q3/Q4 plans / draft"_qs << u"Q3-Q4 plans - draft.eml"_qs;
        // Slashes turn into "-", giving "..-..-etc-passwd"; then the leading dots go, leaving
        // "-..-etc-passwd".
        QTest::newRow("a path climbing out") << u"../../etc/passwd"_qs << u"-..-etc-passwd.eml"_qs;
        QTest::newRow("leading dots") << u".hidden"_qs << u"hidden.eml"_qs;
        // A subject with nothing left once its dots are stripped falls back to "Message", as the
        // empty one does.
        QTest::newRow("only dots") << u"..."_qs << u"Message.eml"_qs;
        QTest::newRow("an extension of its own") << u"invoice.pdf"_qs << u"invoice.pdf.eml"_qs;
        // CR, LF, tab and U+0001 are removed without any replacement, so the words run together.
        QTest::newRow("control characters") << u"Hi\r\nthere\t\u0001!"_qs << u"Hithere!.eml"_qs;
        QTest::newRow("only control characters") << u"\u0001\u0002"_qs << u"Message.eml"_qs;
        // A right-to-left override would show "lmth.exe" as "exe.html".
        QTest::newRow("direction overrides") << u"invoice\u202Elmth.exe"_qs << u"invoicelmth.exe.eml"_qs;
        // A colon is replaced by "-", like a slash.
        QTest::newRow("colon") << u"Re: lunch"_qs << u"Re- lunch.eml"_qs;
        // Characters outside the Basic Multilingual Plane pass through unchanged.
        QTest::newRow("emoji") << u"Party 🎉"_qs << u"Party 🎉.eml"_qs;
    }
    void fileName()
    {
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        QCOMPARE(MessageExport::fileName(subject), expected);
    }

    // Subjects far over the file system's 255 bytes are cut on character boundaries and keep ".eml":
    // a letter under hundreds of combining marks is one 300-byte character.
    void longSubjects_data()
    {
        QTest::addColumn<QString>("subject");
        // 400 ASCII bytes must be cut to at most 251, so that ".eml" still fits in 255.
        QTest::newRow("long ascii") << QString(400, u'a');
        // One "e" plus 150 U+0301 marks, at two UTF-8 bytes each, puts the first character alone
        // over the budget.
        QTest::newRow("300-byte character") << u"e"_qs + QString(150, QChar(0x0301)) + u"nd"_qs;
        // Each family emoji is three 4-byte emoji joined by two 3-byte zero-width joiners, 18
        // bytes in all, so 120 of them make 2,160 bytes.
        QTest::newRow("many emoji") << QString(120, u'x').replace(u'x', u"👩‍👩‍👧"_qs);
    }
    void longSubjects()
    {
        QFETCH(QString, subject);
        const QString name = MessageExport::fileName(subject);
        // The byte count is printed when this fails.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
        QVERIFY(name.endsWith(u".eml"_qs));
        // Something must remain before ".eml" even when the first character alone is too long.
        QVERIFY(name.size() > 4);
        // The kept part must start where the subject does; left(1) compares the first UTF-16 unit.
        QVERIFY(subject.startsWith(name.chopped(4).left(1)));
        // A last code point of U+FFFD would mean a surrogate pair was split by the cut.
        QVERIFY(name.toUcs4().last() != 0xFFFD);
    }

    // The file holds the source byte for byte; Cancel writes nothing; a missing source asks nothing.
    void export_()
    {
        MenuStore fixture;
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        fixture.change(id, [](MessageSummary &m) { m.subject = u"Plans/ideas"_qs; });
        MessageExport exporter(fixture.store());

        // No raw source is stored yet, so saveEML opens nothing and shows a 4-second toast
        // instead.
        exporter.saveEML(fixture.message(id));
        QVERIFY(!exporter.isOpen());
        QCOMPARE(fixture.store().toast()->message, u"Open the message first"_qs);
        QCOMPARE(fixture.store().toast()->seconds, 4.0);

        // CR LF, a bare LF, 8-bit and NUL bytes all stay as received.
        static const char bytes[] = "Subject: =?utf-8?q?Plans/ideas?=\r\nFrom: ada@sender.example\r\n\r\nBody \xff\xfe\0 end\n";
        // sizeof counts the literal's terminating NUL, so one byte is dropped; the embedded NUL
        // before " end" is kept.
        const QByteArray source(bytes, sizeof bytes - 1);
        fixture.store().persistence().saveRaw(source, id);
        QTemporaryDir folder;
        const QString target = folder.path() + u"/saved.eml"_qs;

        exporter.saveEML(fixture.message(id));
        QVERIFY(exporter.isOpen());
        // The subject "Plans/ideas" gives "Plans-ideas.eml", by the same rule as fileName.
        QCOMPARE(exporter.proposedFile().fileName(), u"Plans-ideas.eml"_qs);
        exporter.cancel();
        QVERIFY(!exporter.isOpen());
        // A save after cancel fails and creates no file, because an answer needs an open prompt.
        QVERIFY(!exporter.save(QUrl::fromLocalFile(target)));
        QVERIFY(!QFile::exists(target));

        exporter.saveEML(fixture.message(id));
        // A successful save also closes the prompt, which is checked below.
        QVERIFY(exporter.save(QUrl::fromLocalFile(target)));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), source);
        QVERIFY(!exporter.isOpen());

        // A folder that cannot be written is reported, not passed over.
        exporter.saveEML(fixture.message(id));
        // The "missing" folder is never created, so the write fails; the toast text is matched
        // only by its start.
        QVERIFY(!exporter.save(QUrl::fromLocalFile(folder.path() + u"/missing/saved.eml"_qs)));
        QVERIFY(fixture.store().toast()->message.startsWith(u"The message could not be saved"_qs));
    }
};

QTEST_MAIN(tst_MessagePrompts)
#include "tst_MessagePrompts.moc"
