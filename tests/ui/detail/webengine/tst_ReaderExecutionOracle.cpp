#include "PageScript.h"
#include "ReaderPage.h"
#include "ReaderPageFixture.h"
#include "XssVectors.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>

using PageScript::evaluate;

namespace {

// Nothing leaves the process: every request fails, which also fires the vectors' error handlers.
class BlockEverything : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != u"data" && scheme != u"about")
            info.block(true);
    }
};

QString frameFor(int index, const QString &content)
{
    QString document = u"<script>window.canary=function(){parent.hit(%1)}</script>"_qs.arg(index) + content;
    document.replace(u'&', u"&amp;"_qs);
    document.replace(u'"', u"&quot;"_qs);
    return u"<iframe id=\"f%1\" srcdoc=\""_qs.arg(index) + document + u"\"></iframe>"_qs;
}

// Fires every inline handler the frames may still hold and clicks what can be clicked.
const QString provoke = uR"JS(
(function(){
  var types=['mouseover','focus','toggle','load','error','begin','start','pageshow','animationstart','click','submit'];
  document.querySelectorAll('iframe').forEach(function(f){try{
    var d=f.contentDocument;
    d.querySelectorAll('*').forEach(function(e){types.forEach(function(t){try{e.dispatchEvent(new Event(t));}catch(x){}});});
    d.querySelectorAll('a,button,input,area').forEach(function(e){try{e.click();}catch(x){}});
  }catch(x){}});
  return true;
})()
)JS"_qs;

} // namespace

// Every cleaned vector runs in a frame with scripts on and no sandbox, the strongest place a mistake could
// land: handlers are fired by synthetic events, links and buttons are clicked, and the canary each frame
// defines must never be called. A frame holding a raw vector proves the harness would see it.
// The built page itself is checked too: under its own policy its script and handlers must still work.
class tst_ReaderExecutionOracle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanedVectorsNeverRun();
    void pageWorksUnderItsPolicy();
    void everyLinkIsCaptured_data();
    void everyLinkIsCaptured();

private:
    // Destroyed in reverse: the page, then its profile, then the interceptor the profile holds.
    BlockEverything m_interceptor;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
};

void tst_ReaderExecutionOracle::initTestCase()
{
    m_profile = std::make_unique<QWebEngineProfile>(); // off the record
    m_profile->setUrlRequestInterceptor(&m_interceptor);
    m_page = std::make_unique<QWebEnginePage>(m_profile.get());
}

void tst_ReaderExecutionOracle::cleanedVectorsNeverRun()
{
    const QStringList vectors = xssVectors();
    QVERIFY(vectors.size() > 50);

    // Frame 0 is the control: a raw handler that must fire.
    QString html = u"<!DOCTYPE html><html><head><script>window.hits=[];window.hit=function(i){hits.push(i)};"
                   "window.canary=function(){hits.push(-1)}</script></head><body>"_qs
                   + frameFor(0, u"<img src=\"x\" onerror=\"canary()\">"_qs);
    for (qsizetype i = 0; i < vectors.size(); ++i)
        html += frameFor(int(i + 1), ReaderPage::mailContent(vectors[i], false));
    html += u"</body></html>"_qs;

    QWebEnginePage &page = *m_page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(html, QUrl(u"https://oracle.invalid/"_qs));
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.front().front().toBool());

    QVERIFY(evaluate(page, provoke).toBool());
    QTest::qWait(1500); // animations, autofocus and blocked loads report asynchronously
    QVERIFY(evaluate(page, provoke).toBool());
    QTest::qWait(500);

    const QJsonArray hits = QJsonDocument::fromJson(evaluate(page, u"JSON.stringify(hits)"_qs).toString().toUtf8()).array();
    QVERIFY2(hits.contains(0), "the control frame's handler did not run: the harness sees nothing");
    QStringList ran;
    for (const QJsonValue &hit : hits)
        if (hit.toInt() != 0)
            ran.append(hit.toInt() > 0 ? vectors.value(hit.toInt() - 1) : u"(top page)"_qs);
    ran.removeDuplicates();
    QVERIFY2(ran.isEmpty(), qPrintable(ran.join(u"\n")));
}

void tst_ReaderExecutionOracle::pageWorksUnderItsPolicy()
{
    using namespace ReaderPageFixture;
    ReaderPageInput in = input();
    QList<MessageSummary> thread{message(0), message(1)};
    in.bodies.insert(thread[1].id, htmlBody(u"<div style=\"width:700px;height:300px\">Hello</div>"_qs));
    const ReaderPage::Page built = ReaderPage::build(thread, thread[1], in);

    QWebEnginePage &page = *m_page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(built.html, QUrl(u"https://reader.invalid/"_qs));
    QVERIFY(loaded.wait(60000));
    QTest::qWait(300);

    QCOMPARE(evaluate(page, u"typeof FC"_qs).toString(), u"object"_qs);
    // Handlers run only because the policy lists their hashes.
    evaluate(page, u"document.querySelector('section[data-id=m1] .to').click()"_qs);
    QCOMPARE(evaluate(page, u"document.getElementById('d-m1').classList.contains('on')"_qs).toBool(), true);
    evaluate(page, u"document.querySelector('section.collapsed').click()"_qs);
    QCOMPARE(evaluate(page, u"document.querySelectorAll('section.collapsed').length"_qs).toInt(), 0);
    evaluate(page, u"document.querySelector('button[title=\"Show it dark or light\"]').click()"_qs);
    QCOMPARE(evaluate(page, u"document.querySelector('iframe.mail').classList.contains('dark')"_qs).toBool(), true);
    // A page without a view has no width; give the frame the width of a narrow reader and fit it: a mail
    // laid out for 700 pixels is zoomed to 0.8 and the frame takes its height.
    const QString fitted = evaluate(page, u"var f=document.querySelector('iframe.mail');f.style.width='560px';FC.fit(f);"
                                          "f.contentDocument.body.style.zoom+','+(f.offsetHeight>=240)"_qs).toString();
    QCOMPARE(fitted, u"0.8,true"_qs);
    // Fitting again with nothing changed writes nothing, so the frame's size observer stays quiet.
    // The answer names the first write, if any, with the styles it left.
    const QString writes = evaluate(page, u"var f=document.querySelector('iframe.mail');var o=new MutationObserver(function(){});"
                                          "o.observe(f,{attributes:true});o.observe(f.contentDocument.body,{attributes:true});"
                                          "FC.fit(f);var r=o.takeRecords();r.length?r[0].target.nodeName+' '+f.style.cssText:'none'"_qs)
                               .toString();
    QCOMPARE(writes, u"none"_qs);
    // A handler the page did not write does not run.
    evaluate(page, u"document.body.setAttribute('onclick','document.title=\"ran\"');document.body.click()"_qs);
    QVERIFY(evaluate(page, u"document.title"_qs).toString() != u"ran");
}

void tst_ReaderExecutionOracle::everyLinkIsCaptured_data()
{
    QTest::addColumn<QString>("mail");
    const QString link = u"href=\"https://elm.example/menu\""_qs;
    QTest::newRow("link") << u"<a id=\"l\" "_qs + link + u">menu</a>"_qs;
    // Must be captured: named elements shadow the mail document's own properties.
    QTest::newRow("image named addEventListener") << u"<img name=\"addEventListener\"><a id=\"l\" "_qs + link + u">menu</a>"_qs;
    QTest::newRow("images named like the document's parts")
        << u"<img name=\"body\"><img name=\"documentElement\"><img name=\"images\"><img name=\"readyState\">"
           "<a id=\"l\" "_qs + link + u">menu</a>"_qs;
    QTest::newRow("area of an image map")
        << u"<map name=\"m\"><area id=\"l\" shape=\"default\" "_qs + link + u"></map><img usemap=\"#m\" alt=\"menu\">"_qs;
    QTest::newRow("SVG link") << u"<svg><a id=\"l\" "_qs + link + u"><text y=\"20\">menu</text></a></svg>"_qs;
    QTest::newRow("SVG link in xlink")
        << u"<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><a id=\"l\" xlink:"_qs + link + u"><text y=\"20\">menu</text></a></svg>"_qs;
}

// A click on any link element of a mail reaches the page as a link message, however the mail names
// its elements, and the frame does not follow it itself.
void tst_ReaderExecutionOracle::everyLinkIsCaptured()
{
    QFETCH(QString, mail);
    using namespace ReaderPageFixture;
    ReaderPageInput in = input();
    const QList<MessageSummary> thread{message(0)};
    in.bodies.insert(thread[0].id, htmlBody(mail));
    QWebEnginePage &page = *m_page;
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(ReaderPage::build(thread, thread[0], in).html, QUrl(u"https://reader.invalid/"_qs));
    QVERIFY(loaded.wait(60000));
    QTest::qWait(300);
    const QString posted = evaluate(page, u"(function(){var got=[];FC.post=function(a,i,x){if(a==='link')got.push(x.url);};"
                                          "var l=document.querySelector('iframe.mail').contentDocument.querySelector('#l');"
                                          "if(!l)return 'no link';var e=new MouseEvent('click',{bubbles:true,cancelable:true});"
                                          "l.dispatchEvent(e);return got.join(' ')+(e.defaultPrevented?'':' followed');})()"_qs)
                               .toString();
    QCOMPARE(posted, u"https://elm.example/menu"_qs);
}

QTEST_MAIN(tst_ReaderExecutionOracle)
#include "tst_ReaderExecutionOracle.moc"
