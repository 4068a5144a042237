#include "MessagePicture.h"

#include <QTest>

Q_DECLARE_METATYPE(MessagePicture::Slice)

// How the message picture scrolls through a message: every row once, in order, and never past the
// page's end.
class tst_MessagePicture : public QObject
{
    Q_OBJECT

private slots:
    void slices_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<QList<MessagePicture::Slice>>("expected");
        using S = MessagePicture::Slice;
        // The view is 500 high in every row.
        QTest::newRow("all in view") << 50.0 << 300.0 << 900.0 << QList<S>{{50, 50, 300}};
        QTest::newRow("three views") << 100.0 << 1500.0 << 1700.0
                                     << QList<S>{{100, 100, 600}, {600, 600, 1100}, {1100, 1100, 1500}};
        // The last message of a page: the page cannot scroll its top to the view's top.
        QTest::newRow("last scroll held at the page's end")
            << 300.0 << 1300.0 << 1400.0 << QList<S>{{300, 300, 800}, {800, 800, 1300}};
        QTest::newRow("page ends before the message")
            << 300.0 << 1300.0 << 1000.0 << QList<S>{{300, 300, 800}, {500, 800, 1000}};
        QTest::newRow("page shorter than the view") << 30.0 << 200.0 << 300.0 << QList<S>{{0, 30, 200}};
        QTest::newRow("empty message") << 30.0 << 30.0 << 900.0 << QList<S>{};
    }
    void slices()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, pageHeight);
        QFETCH(QList<MessagePicture::Slice>, expected);
        QCOMPARE(MessagePicture::slices(top, bottom, 500, pageHeight), expected);
    }
};

QTEST_GUILESS_MAIN(tst_MessagePicture)
#include "tst_MessagePicture.moc"
