#include "MenuStore.h"
#include "RawSourceModel.h"

#include <QtTest>

// A message's source as its window shows it: the bytes decoded within the limit, the pieces the view
// lays out one by one, and when there is no source to show.
class tst_RawSource : public QObject {
    Q_OBJECT

    static QStringList rows(const RawSourceModel &model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result << model.data(model.index(row), RawSourceModel::PieceRole).toString();
        return result;
    }

private slots:
    void decoded_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("expected");
        const QString replacement(QChar(0xFFFD));
        QTest::newRow("CR LF and 8-bit UTF-8 as they are") << QByteArray("A: \xc3\xa9t\xc3\xa9\r\n\r\nb\r\n")
                                                           << u"A: été\r\n\r\nb\r\n"_qs;
        QTest::newRow("markup is text") << QByteArray("<b>x</b><img src=\"http://127.0.0.1:9/x\">")
                                        << u"<b>x</b><img src=\"http://127.0.0.1:9/x\">"_qs;
        QTest::newRow("a NUL stays") << QByteArray("a\0b", 3) << QString(u"a\0b"_qs);
        QTest::newRow("bytes that are never UTF-8: one each") << QByteArray("a\xff\xfe b")
                                                              << u"a"_qs + replacement + replacement + u" b"_qs;
        QTest::newRow("a character cut short: one for the lot") << QByteArray("a\xe2\x82 b")
                                                                << u"a"_qs + replacement + u" b"_qs;
        QTest::newRow("an encoded surrogate") << QByteArray("a\xed\xa0\x80z")
                                              << u"a"_qs + replacement + replacement + replacement + u"z"_qs;

        const QByteArray big(3'000'000, 'x');
        QTest::newRow("3,000,000 bytes: the first 2,000,000") << big << QString(2'000'000, u'x');
        // "é" is two bytes; the limit falls between them.
        const QByteArray cut = QByteArray(1'999'999, 'x') + "\xc3\xa9zz";
        QTest::newRow("a character cut at the limit") << cut << QString(1'999'999, u'x') + replacement;
        const QByteArray fits = QByteArray(1'999'998, 'x') + "\xc3\xa9zz";
        QTest::newRow("a character ending at the limit") << fits << QString(1'999'998, u'x') + u"é"_qs;
    }
    void decoded()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        const QString got = RawSourceModel::decoded(source);
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("within the length") << u"abc\ndef"_qs << 16 << QStringList{u"abc\ndef"_qs};
        QTest::newRow("empty: one empty piece") << QString() << 16 << QStringList{QString()};
        QTest::newRow("after the last break that fits")
            << u"aaa\nbbb\nccc"_qs << 8 << QStringList{u"aaa\nbbb"_qs, u"ccc"_qs};
        QTest::newRow("a break right at the length") << u"abcd\nef"_qs << 4 << QStringList{u"abcd"_qs, u"ef"_qs};
        QTest::newRow("CR LF goes whole") << u"aa\r\nbb\r\ncc"_qs << 7 << QStringList{u"aa\r\nbb"_qs, u"cc"_qs};
        QTest::newRow("empty lines") << u"\n\n\nab"_qs << 2 << QStringList{u"\n\n"_qs, u"ab"_qs};
        QTest::newRow("a line longer than the length")
            << u"abcdefghij"_qs << 4 << QStringList{u"abcd"_qs, u"efgh"_qs, u"ij"_qs};
        QTest::newRow("never inside a surrogate pair")
            << u"abc😀d"_qs << 4 << QStringList{u"abc"_qs, u"😀d"_qs};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QStringList, expected);
        const QStringList got = RawSourceModel::pieces(text, length);
        QCOMPARE(got, expected);
        for (const QString &piece : got)
            QVERIFY(piece.size() <= length);
    }

    // A large source: every piece within the length, and together they hold the whole text.
    void largeSourceInPieces()
    {
        QByteArray source = "Subject: big\r\n\r\n";
        while (source.size() < 2'500'000)
            source += QByteArray(76, 'Q') + "\r\n";
        const RawSourceModel model(u"big"_qs, source);
        const QStringList got = rows(model);
        QVERIFY(got.size() > 100);
        qsizetype units = 0;
        for (const QString &piece : got) {
            QVERIFY(piece.size() <= RawSourceModel::pieceLength);
            QVERIFY(!piece.endsWith(u'\r'));
            units += piece.size();
        }
        // Each cut falls on a line break and drops its CR LF.
        QCOMPARE(units + 2 * (got.size() - 1), RawSourceModel::maxBytes);
    }

    void forMessage_data()
    {
        QTest::addColumn<QString>("kind");
        // Empty when no window opens.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contains");
        QTest::newRow("nothing focused") << u"none"_qs << QString() << QString();
        QTest::newRow("an id the store does not know") << u"unknown"_qs << QString() << QString();
        QTest::newRow("never opened: no source") << u"bare"_qs << QString() << QString();
        QTest::newRow("a failed download's stand-in is no source") << u"failed"_qs << QString() << QString();
        QTest::newRow("the source kept on disk") << u"kept"_qs << u"Source: Plans <b>now</b>"_qs
                                                 << u"X-Kept: yes\r\n"_qs;
        QTest::newRow("without a subject") << u"no subject"_qs << u"Source: "_qs << u"X-Kept: yes\r\n"_qs;
        QTest::newRow("rebuilt from the loaded body") << u"body"_qs << u"Source: Plans <b>now</b>"_qs
                                                      << u"Message-ID: <m1.work@fixture.example>"_qs;
    }
    void forMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, contains);
        MenuStore fixture;
        MailStore &store = fixture.store();
        const QString id = fixture.add(u"work"_qs, u"INBOX"_qs, 1);
        fixture.change(id, [&kind](MessageSummary &m) { m.subject = kind == u"no subject" ? QString() : u"Plans <b>now</b>"_qs; });
        if (kind == u"kept" || kind == u"no subject")
            store.persistence().saveRaw("Subject: Plans\r\nX-Kept: yes\r\n\r\nbody\r\n", id);
        MessageBody body;
        body.text = u"See you at <b>noon</b>"_qs;
        body.loadError = kind == u"failed" ? std::optional(true) : std::nullopt;
        if (kind == u"body" || kind == u"failed")
            store.setBody(id, body);

        const std::optional<QString> asked = kind == u"none" ? std::nullopt
                                             : kind == u"unknown" ? std::optional(u"gone"_qs)
                                                                  : std::optional(id);
        const std::unique_ptr<RawSourceModel> model = RawSourceModel::forMessage(store, asked);
        if (title.isEmpty()) {
            QVERIFY(!model);
            QVERIFY(store.toast());
            QCOMPARE(store.toast()->message, u"Open the message first"_qs);
            QCOMPARE(store.toast()->icon, std::optional<QString>(u"alert-circle"_qs));
            QCOMPARE(store.toast()->seconds, 4.0);
            return;
        }
        QVERIFY(model);
        QVERIFY(!store.toast());
        QCOMPARE(model->title(), title);
        const QString text = rows(*model).join(u'\n');
        QVERIFY2(text.contains(contains), qPrintable(text));
        if (kind == u"body")
            QVERIFY(text.contains(u"See you at <b>noon</b>"_qs));
    }
};

QTEST_MAIN(tst_RawSource)
#include "tst_RawSource.moc"
