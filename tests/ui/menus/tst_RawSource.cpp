/*
 * Tests RawSourceModel, which turns a message's raw bytes into the rows of the source window.
 * decoded() makes text from at most the first 2,000,000 bytes, and pieces() splits text into rows
 * no longer than a given length. A model built from a title and bytes serves those pieces through
 * PieceRole. The selection tests press and drag across rows, then compare selectedText and each
 * row's bounds with offsets into the rows joined by LF. forMessage picks a message's source from
 * disk or rebuilds it from a loaded body; otherwise it returns nothing and shows a toast.
 */
#include "MailDate.h"
#include "MenuStore.h"
#include "Persistence.h"
#include "RawSourceModel.h"
#include "RunTask.h"

#include <QSignalSpy>
#include <QtTest>

// A message's source as its window shows it: the bytes decoded within the limit, the pieces the view
// lays out one by one, and when there is no source to show.
class tst_RawSource : public QObject {
    Q_OBJECT

    static QStringList rows(const RawSourceModel &model)
    {
        // Reads each row's PieceRole text in order; every test sees the view's rows through this
        // helper.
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
        // CR LF stays in the decoded text, and the two UTF-8 bytes of each "é" become one
        // character.
        QTest::newRow("CR LF and 8-bit UTF-8 as they are") << QByteArray("A: \xc3\xa9t\xc3\xa9\r\n\r\nb\r\n")
                                                           << u"A: été\r\n\r\nb\r\n"_qs;
        QTest::newRow("markup is text") << QByteArray("<b>x</b><img src=\"http://127.0.0.1:9/x\">")
                                        << u"<b>x</b><img src=\"http://127.0.0.1:9/x\">"_qs;
        // The _qs literal keeps the NUL, so the expected string is three characters long.
        QTest::newRow("a NUL stays") << QByteArray("a\0b", 3) << QString(u"a\0b"_qs);
        // 0xFF and 0xFE can never occur in UTF-8, so each one becomes its own U+FFFD.
        QTest::newRow("bytes that are never UTF-8: one each") << QByteArray("a\xff\xfe b")
                                                              << u"a"_qs + replacement + replacement + u" b"_qs;
        // E2 82 starts a three-byte character whose last byte is missing, so the space ends it
        // with a single U+FFFD.
        QTest::newRow("a character cut short: one for the lot") << QByteArray("a\xe2\x82 b")
                                                                << u"a"_qs + replacement + u" b"_qs;
        // ED A0 80 would encode U+D800, a surrogate, which UTF-8 forbids, so each of the three
        // bytes is replaced.
        QTest::newRow("an encoded surrogate") << QByteArray("a\xed\xa0\x80z")
                                              << u"a"_qs + replacement + replacement + replacement + u"z"_qs;

        const QByteArray big(3'000'000, 'x');
        // Decoding stops after 2,000,000 bytes, so a million "x" are dropped.
        QTest::newRow("3,000,000 bytes: the first 2,000,000") << big << QString(2'000'000, u'x');
        // "é" is two bytes; the limit falls between them.
        const QByteArray cut = QByteArray(1'999'999, 'x') + "\xc3\xa9zz";
        // Byte 2,000,000 is C3, the first half of "é"; the half character becomes one U+FFFD, and
        // "zz" lies past the limit.
        QTest::newRow("a character cut at the limit") << cut << QString(1'999'999, u'x') + replacement;
        const QByteArray fits = QByteArray(1'999'998, 'x') + "\xc3\xa9zz";
        // Here "é" occupies bytes 1,999,999 and 2,000,000 and is kept whole; only "zz" is cut.
        QTest::newRow("a character ending at the limit") << fits << QString(1'999'998, u'x') + u"é"_qs;
    }
    void decoded()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        const QString got = RawSourceModel::decoded(source);
        // Sizes are compared first, so a mismatch is reported as two numbers; the QVERIFY then
        // avoids printing strings two million characters long.
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("expected");
        // Text within the length is one piece, line breaks included.
        QTest::newRow("within the length") << u"abc\ndef"_qs << 16 << QStringList{u"abc\ndef"_qs};
        // Empty text still yields one row.
        QTest::newRow("empty: one empty piece") << QString() << 16 << QStringList{QString()};
        // With length 8, the break after "bbb" is the last one that fits, so the first piece is
        // "aaa\nbbb" (7 characters) and that break is dropped.
        QTest::newRow("after the last break that fits")
            << u"aaa\nbbb\nccc"_qs << 8 << QStringList{u"aaa\nbbb"_qs, u"ccc"_qs};
        // "abcd" fills the length exactly, and the break right after it is the one the cut drops.
        QTest::newRow("a break right at the length") << u"abcd\nef"_qs << 4 << QStringList{u"abcd"_qs, u"ef"_qs};
        // "aa\r\nbb" is 6 characters, and the CR LF after it is dropped as one break, never
        // leaving a lone CR behind.
        QTest::newRow("CR LF goes whole") << u"aa\r\nbb\r\ncc"_qs << 7 << QStringList{u"aa\r\nbb"_qs, u"cc"_qs};
        // With length 2, "\n\n" fills the first piece, the third break is the one dropped, and
        // then "ab" follows.
        QTest::newRow("empty lines") << u"\n\n\nab"_qs << 2 << QStringList{u"\n\n"_qs, u"ab"_qs};
        // With no break to cut at, a long line is split every 4 characters and nothing is dropped.
        QTest::newRow("a line longer than the length")
            << u"abcdefghij"_qs << 4 << QStringList{u"abcd"_qs, u"efgh"_qs, u"ij"_qs};
        // The emoji takes UTF-16 units 3 and 4, so a cut at 4 would split it; the first piece
        // therefore stops at 3.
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
        // Beyond matching the exact pieces, each one must fit the length.
        for (const QString &piece : got)
            QVERIFY(piece.size() <= length);
    }

    // A large source: every piece within the length, and together they hold the whole text.
    void largeSourceInPieces()
    {
        // Each line is 76 "Q" plus CR LF, 78 bytes, repeated until the source reaches 2,500,000
        // bytes, so the model's byte limit cuts it.
        QByteArray source = "Subject: big\r\n\r\n";
        while (source.size() < 2'500'000)
            source += QByteArray(76, 'Q') + "\r\n";
        const RawSourceModel model(u"big"_qs, source);
        const QStringList got = rows(model);
        QVERIFY(got.size() > 100);
        for (const QString &piece : got) {
            // Unlike pieces() on its own, which keeps an inner CR LF, the model's rows hold no CR
            // at all.
            QVERIFY(piece.size() <= RawSourceModel::pieceLength);
            QVERIFY(!piece.contains(u'\r'));
        }
        // Each cut falls on a line break and drops it; the rows keep LF alone.
        QVERIFY(got.join(u'\n') == QString::fromLatin1(source.left(RawSourceModel::maxBytes)).replace(u"\r\n"_qs, u"\n"_qs));
    }

    // A selection from an anchor to a cursor, each a piece and a position, read as one text: the
    // pieces joined by the line breaks their cuts dropped, whichever way it was made.
    void selectionAcrossPieces_data()
    {
        // Points are {piece, position}, and positions count UTF-16 units in the row's text.
        QTest::addColumn<QList<int>>("anchor");
        QTest::addColumn<QList<int>>("cursor");
        QTest::addColumn<bool>("extend");
        QTest::newRow("within a piece") << QList<int>{0, 3} << QList<int>{0, 40} << false;
        QTest::newRow("into the next piece") << QList<int>{0, 100} << QList<int>{1, 20} << false;
        QTest::newRow("over a whole piece, backwards") << QList<int>{2, 5} << QList<int>{0, 7} << false;
        // A second press with extend set moves the cursor and keeps the anchor, just as a drag
        // does.
        QTest::newRow("extended by a shift-press") << QList<int>{1, 0} << QList<int>{2, 1} << true;
        // Piece 99 is past the last row, so the offset lambda below treats it as the end of the
        // last piece.
        QTest::newRow("beyond the end: to the end") << QList<int>{1, 9} << QList<int>{99, 0} << false;
        // A position past the end of its piece is taken as that piece's end.
        QTest::newRow("past a piece's end: to its end") << QList<int>{0, 1'000'000} << QList<int>{1, 2} << false;
        // Here anchor and cursor are the same point: the selection is empty, yet both calls must
        // still signal.
        QTest::newRow("nothing") << QList<int>{1, 4} << QList<int>{1, 4} << false;
    }
    void selectionAcrossPieces()
    {
        QFETCH(QList<int>, anchor);
        QFETCH(QList<int>, cursor);
        QFETCH(bool, extend);
        QByteArray source = "Subject: long\r\n\r\n";
        // There are enough body lines for at least three pieces, so a selection can start, cross
        // and end in different rows.
        for (int line = 0; source.size() < 3 * RawSourceModel::pieceLength; ++line)
            source += "line " + QByteArray::number(line) + " of the body\r\n";
        RawSourceModel model(u"long"_qs, source);
        const QStringList pieces = rows(model);
        QVERIFY(pieces.size() >= 3);
        // Where a point lies in the whole text as the view shows it.
        const QString whole = pieces.join(u'\n');
        // Each earlier piece adds its size plus one for the break its cut dropped, so {2, 5} lies
        // at size0 + 1 + size1 + 1 + 5.
        const auto offset = [&](QList<int> point) {
            const int piece = std::min<int>(point[0], pieces.size() - 1);
            qsizetype at = 0;
            for (int i = 0; i < piece; ++i)
                at += pieces[i].size() + 1;
            // A piece index past the end maps to the end of the last piece; otherwise the position
            // is clamped to the piece's size.
            return at + (point[0] > piece ? pieces[piece].size() : std::min<qsizetype>(point[1], pieces[piece].size()));
        };
        QSignalSpy changed(&model, &RawSourceModel::selectionChanged);
        if (extend) {
            model.press(anchor[0], anchor[1], false);
            model.press(cursor[0], cursor[1], true);
        } else {
            model.press(anchor[0], anchor[1], false);
            model.drag(cursor[0], cursor[1]);
        }
        // Each of the two calls emits selectionChanged once, in every row, including the empty
        // selection.
        QCOMPARE(changed.size(), 2);
        // Backward selections are normalised, so from is always the smaller offset.
        const qsizetype from = std::min(offset(anchor), offset(cursor));
        const qsizetype to = std::max(offset(anchor), offset(cursor));
        QCOMPARE(model.selectedText(), whole.mid(from, to - from));
        // Each piece shows its own part of it.
        for (int piece = 0; piece < pieces.size(); ++piece) {
            // Each piece's own bounds are the overall range clamped to that piece; pieces outside
            // the range may report any empty range.
            const qsizetype start = offset({piece, 0});
            const qsizetype low = std::clamp<qsizetype>(from - start, 0, pieces[piece].size());
            const qsizetype high = std::clamp<qsizetype>(to - start, 0, pieces[piece].size());
            const std::pair<qsizetype, qsizetype> got{model.selectionStart(piece), model.selectionEnd(piece)};
            if (high > low)
                QCOMPARE(got, std::pair(low, high));
            else
                QCOMPARE(got.first, got.second);
        }

        // selectAll covers the rows joined by LF, the same text the view shows.
        model.selectAll();
        QCOMPARE(model.selectedText(), whole);
    }

    void forMessage_data()
    {
        QTest::addColumn<QString>("kind");
        // Empty when no window opens.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("contains");
        // "none" passes no id at all, while "unknown" passes an id the store does not hold.
        QTest::newRow("nothing focused") << u"none"_qs << QString() << QString();
        QTest::newRow("an id the store does not know") << u"unknown"_qs << QString() << QString();
        QTest::newRow("never opened: no source") << u"bare"_qs << QString() << QString();
        // A body with loadError set counts as no source, so nothing is rebuilt from it.
        QTest::newRow("a failed download's stand-in is no source") << u"failed"_qs << QString() << QString();
        // The title takes the summary's subject, markup shown as text, not the raw "Subject:
        // Plans"; the kept CR LF shows as LF.
        QTest::newRow("the source kept on disk") << u"kept"_qs << u"Source: Plans <b>now</b>"_qs
                                                 << u"X-Kept: yes\n"_qs;
        QTest::newRow("without a subject") << u"no subject"_qs << u"Source: "_qs << u"X-Kept: yes\n"_qs;
        // With no raw file the source is rebuilt from the body and the summary, including its
        // Message-ID.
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
        // Every kind but "no subject" gets a subject with markup, which shows the title does not
        // interpret it.
        fixture.change(id, [&kind](MessageSummary &m) { m.subject = kind == u"no subject" ? QString() : u"Plans <b>now</b>"_qs; });
        if (kind == u"kept" || kind == u"no subject")
            store.persistence().saveRaw("Subject: Plans\r\nX-Kept: yes\r\n\r\nbody\r\n", id);
        MessageBody body;
        body.text = u"See you at <b>noon</b>"_qs;
        body.loadError = kind == u"failed" ? std::optional(true) : std::nullopt;
        if (kind == u"body" || kind == u"failed")
            store.setBody(id, body);

        // "none" maps to no id, "unknown" to the unknown id "gone", and the rest to the real
        // message.
        const std::optional<QString> asked = kind == u"none" ? std::nullopt
                                             : kind == u"unknown" ? std::optional(u"gone"_qs)
                                                                  : std::optional(id);
        const std::unique_ptr<RawSourceModel> model = RawSourceModel::forMessage(store, asked);
        // Every failing case shows the same 4-second alert toast and returns no model.
        if (title.isEmpty()) {
            QVERIFY(!model);
            QVERIFY(store.toast());
            QCOMPARE(store.toast()->message, u"Open the message first"_qs);
            QCOMPARE(store.toast()->icon, std::optional<QString>(u"alert-circle"_qs));
            QCOMPARE(store.toast()->seconds, 4.0);
            return;
        }
        QVERIFY(model);
        // A window that opens leaves no toast.
        QVERIFY(!store.toast());
        QCOMPARE(model->title(), title);
        const QString text = rows(*model).join(u'\n');
        QVERIFY2(text.contains(contains), qPrintable(text));
        if (kind == u"body") {
            QVERIFY(text.contains(u"See you at <b>noon</b>"_qs));
            // Dated as the message, not when it was rebuilt.
            QVERIFY2(text.contains(u"Date: "_qs + MailDate::rfc2822(fixture.message(id).date) + u"\n"_qs), qPrintable(text));
        }
    }

    // The sample mail's rebuilt source: its own date, and the plain text keeps the newsletter's
    // header lines apart.
    void sampleSource()
    {
        // Unlike MenuStore, this MailStore is made without removeDemo, so the newsletter is found
        // among its own messages.
        QTemporaryDir root;
        MailStore store(root.path() + u"/root"_qs);
        const auto found = std::find_if(store.messages().cbegin(), store.messages().cend(),
                                        [](const MessageSummary &m) { return m.subject == u"Issue 114: Room to read"; });
        QVERIFY(found != store.messages().cend());
        // The body is ensured first, and rawSource is read only afterwards.
        TestSupport::run(store.messageBodies().ensure(found->id));
        const std::optional<QByteArray> source = store.messageBodies().rawSource(found->id);
        QVERIFY(source);
        // The Date header carries the message's own date in RFC 2822 form and ends in CR LF.
        QVERIFY(source->contains("Date: " + MailDate::rfc2822(found->date).toLatin1() + "\r\n"));
        // The newsletter's two header lines end up on separate lines, divided by CR LF.
        QVERIFY2(source->contains("FIELDNOTES WEEKLY\r\nIssue 114"), source->constData());
    }
};

QTEST_MAIN(tst_RawSource)
#include "tst_RawSource.moc"
