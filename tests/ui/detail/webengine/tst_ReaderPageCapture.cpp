/*
 * Builds the reader page for five sample threads, in light and in dark colours, and shows each in
 * a widget web view whose profile blocks every request except data and about ones. Each page is
 * saved to the build folder as a picture. capture_data makes one row per sample and scheme, and
 * each row carries the sample's index into captures(). capture lets that sample's fill function
 * edit a one-message thread and the input, then builds the page for the thread's last message. It
 * loads the page, grows the view to the content's height and checks the grabbed image.
 * initTestCase must run first, because every page is made on its profile.
 */
#include "PageScript.h"
#include "ReaderPage.h"
#include "ReaderPageFixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

using namespace ReaderPageFixture;
using PageScript::evaluate;

namespace {

// Remote pictures stay blocked, as in the reader before the user allows them.
class BlockRemote : public QWebEngineUrlRequestInterceptor
{
public:
    // Blocks every scheme but data and about, so the newsletter's https pictures and its tracking
    // pixel never load.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != u"data" && scheme != u"about")
            info.block(true);
    }
};

// Holds three remote images: hero.jpg, tools.jpg and the 1x1 open.gif. This matches
// remoteImageCount 3 and trackerCount 1 set by the newsletter row.
const QString newsletter = uR"HTML(<html><head><style>
.wrap{max-width:600px;margin:0 auto;font-family:Helvetica,Arial,sans-serif;color:#222}
.hero{background:#0b5cad;color:#fff;padding:28px 24px;font-size:26px;font-weight:700}
td{padding:12px 24px;vertical-align:top}
.btn{display:inline-block;background:#0b5cad;color:#fff;padding:10px 18px;border-radius:6px;text-decoration:none}
</style></head><body><div class="wrap">
<div class="hero">The Weekly Field Notes</div>
<table width="100%"><tr><td><img src="https://images.news.example/hero.jpg" width="552" height="180" alt="Spring planting">
<h2>Spring planting guide</h2><p>Everything you need to know about getting seeds in the ground before the last frost.</p>
<a class="btn" href="https://news.example/guide">Read the guide</a></td></tr>
<tr><td><img src="https://images.news.example/tools.jpg" width="120" height="90" align="left" alt="Tools">
<b>Tool of the month.</b> A hand trowel that lasts a lifetime, and how to keep it sharp.</td></tr></table>
<p style="font-size:12px;color:#888;text-align:center">You receive this because you subscribed.
<a href="https://news.example/unsubscribe">Unsubscribe</a></p>
<img src="https://t.news.example/open.gif" width="1" height="1" alt="">
</div></body></html>)HTML"_qs;

// name goes into both the test row's name and the file name; fill edits the thread and input
// before the page is built.
struct Capture {
    const char *name;
    std::function<void(QList<MessageSummary> &, ReaderPageInput &)> fill;
};

Attachment attachment(const QString &name, const QString &type, qint64 size)
{
    Attachment a;
    a.filename = name;
    a.mimeType = type;
    a.size = size;
    return a;
}

const QList<Capture> &captures()
{
    // Built once and read by index from both capture_data and capture, so the order must not
    // change between them.
    static const QList<Capture> rows{
        {"plain",
         [](QList<MessageSummary> &thread, ReaderPageInput &in) {
             thread[0].subject = u"Lunch on Thursday?"_qs;
             in.bodies.insert(thread[0].id, textBody(u"Hi,\n\nAre you free for lunch on Thursday? The new place on Elm "
                                                     "Street opens at noon: https://elm.example/menu\n\nBest,\nSam\n\n"
                                                     "> Let's catch up soon.\n> It has been a while."_qs));
         }},
        {"newsletter",
         [](QList<MessageSummary> &thread, ReaderPageInput &in) {
             // Prepending makes this a two-message thread whose newsletter is thread[1], the last
             // one, which is the message capture builds the page for.
             thread.prepend(message(9));
             thread[1].subject = u"The Weekly Field Notes: spring planting"_qs;
             thread[1].from = {u"Field Notes"_qs, u"hello@news.example"_qs};
             thread[1].listUnsubscribe = u"<https://news.example/unsubscribe>"_qs;
             MessageBody body = htmlBody(newsletter);
             body.remoteImageCount = 3;
             body.trackerCount = 1;
             in.bodies.insert(thread[1].id, body);
             // Ask-first keeps the remote pictures unloaded, in line with what the interceptor
             // already blocks.
             in.settings.pictureMode = PictureMode::askFirst;
         }},
        {"conversation",
         [](QList<MessageSummary> &thread, ReaderPageInput &in) {
             // Three read messages: the first and the middle collapse, the newest is open.
             thread = {message(1), message(2), message(3)};
             const QStringList names{u"Mara Lind"_qs, u"Tobin Reyes"_qs, u"Mara Lind"_qs};
             // Replaces the one-message thread; the bodies read "Reply 1…" to "Reply 3…" from i +
             // 1.
             for (qsizetype i = 0; i < thread.size(); ++i) {
                 thread[i].subject = u"Offsite dates"_qs;
                 thread[i].from.name = names[i];
                 in.bodies.insert(thread[i].id, textBody(u"Reply %1 about the offsite dates."_qs.arg(i + 1)));
             }
             thread[1].preview = u"Either week works for me, as long as we avoid the 14th."_qs;
         }},
        {"code",
         [](QList<MessageSummary> &thread, ReaderPageInput &in) {
             thread[0].subject = u"Your sign-in code"_qs;
             thread[0].from = {u"Acme Accounts"_qs, u"no-reply@acme.example"_qs};
             // The same digits appear in the body text.
             thread[0].code = u"482-913"_qs;
             thread[0].isNewSender = true;
             in.bodies.insert(thread[0].id, textBody(u"Your code is 482-913. It expires in 10 minutes."_qs));
         }},
        {"attachments",
         [](QList<MessageSummary> &thread, ReaderPageInput &in) {
             thread[0].subject = u"Quarterly report and photos"_qs;
             MessageBody body = textBody(u"Attached are the report and two photos from the offsite."_qs);
             // Three different types, with sizes in bytes from 33210 up to 2210455.
             body.attachments = {attachment(u"Q3 report.pdf"_qs, u"application/pdf"_qs, 482133),
                                 attachment(u"offsite-1.jpg"_qs, u"image/jpeg"_qs, 2210455),
                                 attachment(u"budget.xlsx"_qs, u"application/vnd.ms-excel"_qs, 33210)};
             in.bodies.insert(thread[0].id, body);
         }},
    };
    return rows;
}

} // namespace

// Pictures of the built page as a person sees it, light and dark, for representative messages. Each is
// written to the build folder as reader-page-<scheme>-<message>.png for a look by eye; the test checks
// the page drew on the card colour with content on it. The fixture's stand-ins draw no icons and grey
// avatars: the kit's icon set would pull the store into the reader's tests.
class tst_ReaderPageCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void capture_data();
    void capture();

private:
    BlockRemote m_interceptor;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

void tst_ReaderPageCapture::initTestCase()
{
    m_profile = std::make_unique<QWebEngineProfile>();
    m_profile->setUrlRequestInterceptor(&m_interceptor);
}

void tst_ReaderPageCapture::capture_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("dark");
    // Ten rows in all, five samples times two schemes, named like "light-plain" and "dark-plain".
    for (qsizetype i = 0; i < captures().size(); ++i)
        for (bool dark : {false, true})
            QTest::addRow("%s-%s", dark ? "dark" : "light", captures()[i].name) << int(i) << dark;
}

void tst_ReaderPageCapture::capture()
{
    QFETCH(int, row);
    QFETCH(bool, dark);
    ReaderPageInput in = input();
    // Replaces the fixture's colours before fill runs, so a fill could still override them.
    in.colors = dark ? ReaderPageColors::dark() : ReaderPageColors::light();
    QList<MessageSummary> thread{message(0)};
    captures()[row].fill(thread, in);
    // thread.back() is the sample's last message: for "newsletter" that is thread[1], for
    // "conversation" it is message(3).
    const ReaderPage::Page built = ReaderPage::build(thread, thread.back(), in);

    QWebEngineView view;
    // Parented to the view so it is deleted with it, and made on m_profile so the interceptor
    // applies.
    auto *page = new QWebEnginePage(m_profile.get(), &view);
    // Gives the view the card colour under the page, which the corner check at (2,2) relies on.
    page->setBackgroundColor(in.colors.card);
    view.setPage(page);
    view.resize(760, 900);
    view.show();
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->setHtml(built.html, QUrl(u"https://reader.invalid/"_qs));
    QVERIFY(loaded.wait(60000));
    QTest::qWait(600); // the frames fit to their content on the next animation frames
    const int height = evaluate(*page, u"document.documentElement.scrollHeight"_qs).toInt();
    // Width stays at 760; the height is clamped, for example a scrollHeight of 150 gives 300, 1400
    // stays 1400 and 3000 gives 2000.
    view.resize(760, std::clamp(height, 300, 2000));
    // Lets the frames lay out again at the new height before the grab.
    QTest::qWait(600);

    const QImage image = view.grab().toImage();
    // For example "reader-page-dark-newsletter.png".
    const QString name = u"reader-page-%1-%2.png"_qs.arg(dark ? u"dark"_qs : u"light"_qs,
                                                        QString::fromLatin1(captures()[row].name));
    QVERIFY(image.save(QDir(TestSupport::buildFolder()).filePath(name)));
    // The top-left corner must show only the card colour.
    QCOMPARE(QColor(image.pixel(2, 2)), in.colors.card.toRgb());
    qsizetype drawn = 0;
    // Samples every fourth pixel both ways, so a 760x900 image gives 190 * 225 = 42750 points, and
    // more than 200 of them must differ from the card.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            drawn += QColor(image.pixel(x, y)) != in.colors.card.toRgb();
    QVERIFY2(drawn > 200, qPrintable(u"only %1 sampled points drawn"_qs.arg(drawn)));
}

QTEST_MAIN(tst_ReaderPageCapture)
#include "tst_ReaderPageCapture.moc"
