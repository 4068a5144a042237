/*
 * Data-driven Qt tests for the mail HTML filter: each *_data slot fills a table of rows, and
 * QtTest then runs the matching slot once per row, which fetches the columns and compares the
 * result. The sanitize, isDangerous and decodeEntities rows call ReaderHTML's static functions,
 * while canonicalise and deepNestingIsBounded call HTMLCanonicaliser directly.
 * canonicalThenSanitised passes raw markup through ReaderHTML::sanitize and checks only that a
 * lower-cased forbidden fragment is absent. Expected strings are the canonical serialisation:
 * double-quoted attributes, an html/head/body skeleton, and removed elements leaving no trace.
 */
#include "HTMLCanonicaliser.h"
#include "ReaderHTML.h"

#include <QTest>

// QtTest runs each private slot as a test function, and a slot named X_data first to supply the
// rows that X fetches.
class tst_ReaderHTML : public QObject
{
    Q_OBJECT

private slots:
    void sanitize_data();
    void sanitize();
    void isDangerous_data();
    void isDangerous();
    void decodeEntities_data();
    void decodeEntities();
    void canonicalise_data();
    void canonicalise();
    void deepNestingIsBounded();
    void canonicalThenSanitised_data();
    void canonicalThenSanitised();
};

void tst_ReaderHTML::sanitize_data()
{
    // The raw mail markup handed to ReaderHTML::sanitize.
    QTest::addColumn<QString>("html");
    // The body of the canonical document, or the whole document where the head holds something.
    QTest::addColumn<QString>("expected");

    // Upper-case tag names, an external source and a closing tag with a trailing space are all
    // matched, and no part of either script is left.
    QTest::newRow("script in any case, with source") << u"<p>Hi</p><SCRIPT src=\"https://evil.example/x.js\"></SCRIPT><script>alert(1)</script ><p>Bye</p>"_qs
                                                   << u"<p>Hi</p><p>Bye</p>"_qs;
    // The parser reads "<scr<script>" as one tag with an odd name, which is dropped, so the
    // leftover "ipt>" stays escaped text and never joins into a new script tag.
    QTest::newRow("script tag formed by a removal") << u"<scr<script></script>ipt>alert(1)</script>x"_qs
                                                    << u"ipt&gt;alert(1)x"_qs;
    QTest::newRow("error handler, image kept") << u"<img src=\"x\" onerror=\"alert(2)\">"_qs << u"<img src=\"x\">"_qs;
    QTest::newRow("single-quoted handler") << u"<div onmouseover='steal()'>x</div>"_qs << u"<div>x</div>"_qs;
    // A slash before the handler separates it from the tag name, and the kept svg is written with
    // an explicit end tag.
    QTest::newRow("handler after slash") << u"<svg/onload=alert(1)>"_qs << u"<svg></svg>"_qs;
    QTest::newRow("any on- name") << u"<b onanything onx=1>t</b>"_qs << u"<b>t</b>"_qs;
    // A script link is replaced by about:blank#, not removed, so the element and its text stay.
    QTest::newRow("script link, mixed case") << u"<a href=\"JaVaScRiPt:alert(4)\">2</a>"_qs
                                             << u"<a href=\"about:blank#\">2</a>"_qs;
    QTest::newRow("web link kept") << u"<a href='https://example.org/a?b=1&amp;c=2'>x</a>"_qs
                                   << u"<a href=\"https://example.org/a?b=1&amp;c=2\">x</a>"_qs;
    // A script scheme is blanked in any attribute, not only in links, so a title that merely
    // mentions it is replaced too.
    QTest::newRow("title mentioning the scheme") << u"<a title=\"javascript: is bad\">x</a>"_qs
                                                 << u"<a title=\"about:blank#\">x</a>"_qs;
    QTest::newRow("style expression") << u"<div style=\"width:expression(alert(1))\">x</div>"_qs
                                      << u"<div style=\"about:blank#\">x</div>"_qs;
    // The parser's implied tbody appears in the output; the handler goes while the ordinary style
    // stays.
    QTest::newRow("ordinary style") << u"<table><tr><td style=\"color:#333;padding:4px\" onclick=\"x()\">cell</td></tr></table>"_qs
                                    << u"<table><tbody><tr><td style=\"color:#333;padding:4px\">cell</td></tr></tbody></table>"_qs;
    // Whether a data URL passes depends on the attribute: a PNG is a picture in src but a link in
    // href.
    QTest::newRow("png in src stays, in href goes")
        << u"<img src=\"data:image/png;base64,iVBO\"><a href=\"data:image/png;base64,iVBO\">x</a>"_qs
        << u"<img src=\"data:image/png;base64,iVBO\"><a href=\"about:blank#\">x</a>"_qs;
    // A picture shown as an image runs no script, a vector one included; anywhere else a vector picture
    // is a document.
    QTest::newRow("svg picture in img src stays, elsewhere goes")
        << u"<img src=\"data:image/svg+xml;base64,PHN2Zz4=\"><img srcset=\"data:image/svg+xml;base64,PHN2Zz4=\">"
           "<a href=\"data:image/svg+xml;base64,PHN2Zz4=\">x</a><video src=\"data:image/svg+xml;base64,PHN2Zz4=\"></video>"_qs
        << u"<img src=\"data:image/svg+xml;base64,PHN2Zz4=\"><img srcset=\"about:blank#\">"
           "<a href=\"about:blank#\">x</a><video src=\"about:blank#\"></video>"_qs;
    // Inside svg, image href is a picture's place and a href is a link; xlink:href is written back
    // as plain href.
    QTest::newRow("svg image's picture stays, its link goes")
        << u"<svg><a href=\"data:image/png;base64,iVBO\"><image href=\"data:image/png;base64,iVBO\"/></a>"
           "<image xlink:href=\"data:image/svg+xml;base64,PHN2Zz4=\"/></svg>"_qs
        << u"<svg><a href=\"about:blank#\"><image href=\"data:image/png;base64,iVBO\"></image></a>"
           "<image href=\"data:image/svg+xml;base64,PHN2Zz4=\"></image></svg>"_qs;
    // A picture's place admits only picture types: an HTML or XHTML data document, a script link,
    // or an unencoded vector picture whose text carries a script link is blanked.
    QTest::newRow("a picture's place holds no page or script")
        << u"<img src=\"data:text/html;base64,PHM+\"><img src=\"data:image/svg+xml,<svg><a href='javascript:x()'/></svg>\">"
           "<svg><image href=\"javascript:x()\"/><image href=\"data:application/xhtml+xml,x\"/></svg>"_qs
        << u"<img src=\"about:blank#\"><img src=\"about:blank#\">"
           "<svg><image href=\"about:blank#\"></image><image href=\"about:blank#\"></image></svg>"_qs;
    // data: is judged by attribute name, so text in alt stays, unlike a script scheme, which the
    // title row shows blanked in any attribute.
    QTest::newRow("data in alt") << u"<img alt=\"data: last quarter\" src=\"cid:1\">"_qs
                                 << u"<img alt=\"data: last quarter\" src=\"cid:1\">"_qs;
    // The expected body is empty, so even the trailing text is gone along with the refresh,
    // frames, objects, embeds, applets and base.
    QTest::newRow("refresh, frames, objects, embeds, applets, base")
        << u"<meta http-equiv=\"refresh\" content=\"0;url=https://evil.example\"><iframe src=x></iframe><iframe src=y>"
           "<object data=x>a</object><embed src=x><applet code=x>b</applet><base href=\"https://evil.example/\">end"_qs
        << QString();
    // Head content makes the expected value a whole document starting with <html>, so sanitize()
    // uses it unwrapped.
    QTest::newRow("meta without refresh") << u"<meta charset=\"utf-8\">"_qs
                                          << u"<html><head><meta charset=\"utf-8\"></head><body></body></html>"_qs;
    // Attributes are rewritten with rel before href, and the bare rel value is quoted.
    QTest::newRow("stylesheet link, rel last") << u"<link href=\"s.css\" rel=stylesheet>"_qs
                                               << u"<html><head><link rel=\"stylesheet\" href=\"s.css\"></head><body></body></html>"_qs;
    QTest::newRow("icon and preload links go") << u"<link rel=\"icon\" href=\"i\"><link rel=preload href=p>x"_qs << u"x"_qs;
    // A form is kept as a div without its action, and formaction is dropped from the button.
    QTest::newRow("form becomes a block") << u"<FORM action=\"https://evil.example/steal\"><button formaction=\"x\">Go</button></form >"_qs
                                          << u"<div><button>Go</button></div>"_qs;
    // The comment goes, text that looks like markup is escaped, and a stray </p> becomes an empty
    // paragraph as the HTML parser makes it.
    QTest::newRow("text untouched, comments dropped") << u"<!-- b onclick=x --> a onclick=\"x\" b </p>"_qs
                                                      << u"a onclick=&quot;x&quot; b <p></p>"_qs;
    // Valueless attributes are written with an empty quoted value.
    QTest::newRow("valueless attributes") << u"<table><tr><td nowrap hidden>x</td></tr></table>"_qs
                                          << u"<table><tbody><tr><td nowrap=\"\" hidden=\"\">x</td></tr></tbody></table>"_qs;
    QTest::newRow("srcdoc dropped") << u"<p srcdoc=\"&lt;b&gt;\">x</p>"_qs << u"<p>x</p>"_qs;
    // Empty input becomes the empty skeleton once sanitize() wraps the empty expected body.
    QTest::newRow("empty") << QString() << QString();
}

void tst_ReaderHTML::sanitize()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // Rows whose head holds something give the whole document; the others give only the body,
    // which is wrapped here into the skeleton.
    if (!expected.startsWith(u"<html>"))
        expected = u"<html><head></head><body>"_qs + expected + u"</body></html>"_qs;
    QCOMPARE(ReaderHTML::sanitize(html), expected);
}

void tst_ReaderHTML::isDangerous_data()
{
    // The attribute value as found in the tag, sometimes still inside its quotes.
    QTest::addColumn<QString>("value");
    // The attribute name, which decides whether a data: URL is judged at all.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dangerous");

    // Tab references in hex, decimal or named form decode to a character that is ignored in the
    // scheme, so the value still counts as a script link.
    QTest::newRow("hex tab reference") << u"\"java&#x09;script:x\""_qs << u"href"_qs << true;
    QTest::newRow("decimal tab reference") << u"\"java&#9;script:x\""_qs << u"href"_qs << true;
    QTest::newRow("named tab reference") << u"\"java&Tab;script:x\""_qs << u"href"_qs << true;
    QTest::newRow("decimal letter reference") << u"java&#115;cript:x"_qs << u"href"_qs << true;
    // An upper-case X still marks a hex reference.
    QTest::newRow("upper-case X") << u"&#X6A;avascript:x"_qs << u"href"_qs << true;
    QTest::newRow("leading spaces") << u"\"  javascript:x\""_qs << u"href"_qs << true;
    // A CSS backslash escape of a letter inside url() is decoded before the check.
    QTest::newRow("css escape of a letter") << u"\"url(java\\73 cript:x)\""_qs << u"style"_qs << true;
    QTest::newRow("colon entity") << u"javascript&colon;x"_qs << u"href"_qs << true;
    QTest::newRow("C1 control inside") << u"java\u0085script:x"_qs << u"href"_qs << true;
    // Malformed, out-of-range and overflowing numeric references each leave the value dangerous.
    QTest::newRow("letter in a decimal reference split") << u"java&#12a;script:x"_qs << u"href"_qs << true;
    QTest::newRow("reference above U+10FFFF") << u"java&#x110000;script:x"_qs << u"href"_qs << true;
    QTest::newRow("overflowing reference") << u"java&#99999999999999999999;script:x"_qs << u"href"_qs << true;
    QTest::newRow("vbscript") << u"VBScript:x"_qs << u"href"_qs << true;
    QTest::newRow("html data url") << u"data:text/html;base64,PHM+"_qs << u"href"_qs << true;
    // data: in a non-URL attribute such as class is not a link, while pictures in background and
    // poster pass.
    QTest::newRow("data in class") << u"data:text/html"_qs << u"class"_qs << false;
    QTest::newRow("gif in background") << u"data:image/gif;base64,R0lG"_qs << u"background"_qs << false;
    QTest::newRow("gif in poster") << u"data:image/gif;base64,R0lG"_qs << u"poster"_qs << false;
    // A vector picture in srcset is dangerous even though a raster picture in a picture's place is
    // not.
    QTest::newRow("svg in srcset") << u"data:image/svg+xml;base64,PHN2Zz4="_qs << u"srcset"_qs << true;
    // A value that is only one quote mark is judged not dangerous.
    QTest::newRow("one quote alone") << u"\""_qs << u"href"_qs << false;
    QTest::newRow("https") << u"https://example.org/"_qs << u"href"_qs << false;
}

void tst_ReaderHTML::isDangerous()
{
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(bool, dangerous);
    QCOMPARE(ReaderHTML::isDangerous(value, name), dangerous);
}

void tst_ReaderHTML::decodeEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no ampersand") << u"plain"_qs << u"plain"_qs;
    // Named references match in any case, and each decodes to its one character.
    QTest::newRow("named, any case") << u"a&COLON;b&Lpar;&rpar;&sol;&bsol;&NewLine;&amp;"_qs << u"a:b()/\\\n&"_qs;
    // Numeric references decode without a closing semicolon: &#106 gives j and &#x61; gives a.
    QTest::newRow("numeric without semicolon") << u"&#106&#x61;x"_qs << u"jax"_qs;
    // A reference to a lone surrogate code point is dropped rather than written as broken UTF-16.
    QTest::newRow("surrogate removed") << u"a&#xD800;b"_qs << u"ab"_qs;
    // A code point above U+FFFF is kept, as a surrogate pair in the QString.
    QTest::newRow("astral kept") << u"&#x1F600;"_qs << u"\U0001F600"_qs;
}

void tst_ReaderHTML::decodeEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReaderHTML::decodeEntities(text), expected);
}

void tst_ReaderHTML::canonicalise_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Expected bodies below are wrapped in this empty head and body skeleton.
    const QString head = u"<html><head></head><body>"_qs;
    const QString tail = u"</body></html>"_qs;
    // A quoted value ending straight into the next name still starts a new attribute, and a double
    // quote inside a value is escaped as &quot;.
    QTest::newRow("attributes quoted and separated")
        << u"<a href=x title='a\"b'class=c>t</a>"_qs
        << head + u"<a href=\"x\" title=\"a&quot;b\" class=\"c\">t</a>"_qs + tail;
    QTest::newRow("angle brackets escaped in values and text") << u"<p title=\"<b>\">1 < 2</p>"_qs
                                                               << head + u"<p title=\"&lt;b&gt;\">1 &lt; 2</p>"_qs + tail;
    QTest::newRow("comments dropped") << u"<p>a<!-- <img src=x onerror=y> -->b</p>"_qs << head + u"<p>ab</p>"_qs + tail;
    // noscript content is parsed as markup, so the break-out text stays inside the title value;
    // script and noscript tags go while the paragraph stays.
    QTest::newRow("script and noscript dropped")
        << u"<script>x</script><noscript><p title=\"</noscript><img src=x onerror=alert(1)>\"></noscript>ok"_qs
        << head + u"<p title=\"&lt;/noscript&gt;&lt;img src=x onerror=alert(1)&gt;\">ok</p>"_qs + tail;
    // These unclosed elements take the rest of the mail with them, so even the trailing "ok" is
    // gone.
    QTest::newRow("lone object, frame, frameset, portal")
        << u"<object data=x><applet><frame src=y><portal src=z></portal>ok"_qs << head + tail;
    // "</sty" inside a style sheet is rewritten as the CSS escape \3c so no end-tag sequence can
    // appear in its text, and the style is moved into the head.
    QTest::newRow("style cannot hold a tag") << u"<style>a{content:\"</sty\"}b>c{}</style>"_qs
                                             << u"<html><head><style>a{content:\"\\3c /sty\"}b>c{}</style></head><body>"_qs + tail;
    // Only a stylesheet link is kept, with rel lower-cased; the handler goes and media stays.
    QTest::newRow("link only as stylesheet")
        << u"<link rel=import href=a><link rel=\"STYLESHEET\" href=s.css onload=x media=print>"_qs
        << u"<html><head><link rel=\"stylesheet\" href=\"s.css\" media=\"print\"></head><body>"_qs + tail;
    // An attribute name holding a quote is dropped while the next attribute is kept.
    QTest::newRow("strange attribute name dropped") << u"<b x\"y=1 a=2>t</b>"_qs << head + u"<b a=\"2\">t</b>"_qs + tail;
    // xmp text is raw, so its tags become escaped text inside a pre.
    QTest::newRow("xmp as pre") << u"<xmp><b>x</b></xmp>"_qs << head + u"<pre>&lt;b&gt;x&lt;/b&gt;</pre>"_qs + tail;
    // Mixed-case SVG names such as viewBox and foreignObject keep their case.
    QTest::newRow("svg case kept") << u"<svg viewBox=\"0 0 1 1\"><foreignObject></foreignObject></svg>"_qs
                                   << head + u"<svg viewBox=\"0 0 1 1\"><foreignObject></foreignObject></svg>"_qs + tail;
    // math and everything inside it are removed, a table, style and image included.
    QTest::newRow("math dropped") << u"<math><mtext><table><mglyph><style><img src=x onerror=y>"_qs << head + tail;
    // A standards-mode doctype is kept and written in upper case before the document.
    QTest::newRow("standards doctype kept") << u"<!doctype html><p>x"_qs << u"<!DOCTYPE html>"_qs + head + u"<p>x</p>"_qs + tail;
}

void tst_ReaderHTML::canonicalise()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(HTMLCanonicaliser::canonicalise(html), expected);
}

// The parser's time grows with the square of the nesting; past a bound the mail is shown as its text.
void tst_ReaderHTML::deepNestingIsBounded()
{
    // 50000 levels of div and b pass the bound, so the whole mail becomes its text in a pre, and
    // the i element with its handler is gone.
    QString out = HTMLCanonicaliser::canonicalise(QString(u"<div><b>"_qs).repeated(50000) + u"deep<i onclick=x>"_qs);
    QCOMPARE(out, u"<html><head></head><body><pre>deep</pre></body></html>"_qs);

    // With 600 nested divs, only 512 levels are kept in all.
    out = HTMLCanonicaliser::canonicalise(QString(u"<div>"_qs).repeated(600) + u"x"_qs);
    QCOMPARE(out.count(u"<div>"_qs), 512 - 2); // html and body are the first two levels
    // Siblings and self-closing paragraphs do not count as nesting.
    out = HTMLCanonicaliser::canonicalise(QString(u"<p>a<div>b</div><br><img src=x>"_qs).repeated(3000));
    QCOMPARE(out.count(u"<div>"_qs), 3000);
}

// Markup that a regular-expression filter alone reads differently from a browser: the sanitiser's entry
// point canonicalises first, so no caller can skip it.
void tst_ReaderHTML::canonicalThenSanitised_data()
{
    // Raw markup that a browser and a plain pattern filter might read differently.
    QTest::addColumn<QString>("html");
    // Attributes are written name="value" with quotes escaped inside values, so a forbidden text ending in
    // =" can only be a live attribute.
    QTest::addColumn<QString>("forbidden");

    // The apostrophes sit inside an unquoted value, so a browser sees onerror as an attribute.
    QTest::newRow("handler after a quote in a name") << u"<img src=x' onerror=alert(1) '>"_qs << u"onerror=\""_qs;
    QTest::newRow("tag in a comment closing early") << u"<!--><img src=x onerror=alert(1)>-->"_qs << u"onerror=\""_qs;
    QTest::newRow("noscript breakout") << u"<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">"_qs
                                       << u"onerror=\""_qs;
    // A quote left open inside a tag must not hide a script that follows.
    QTest::newRow("unclosed quote hides a script") << u"<p title=\"x>\"<script>alert(1)</script>"_qs << u"<script"_qs;
    // The whole href value is replaced, so no fragment of the script text is left.
    QTest::newRow("entity-split scheme") << u"<a href=\"jav&#x0A;ascript&colon;alert(1)\">x</a>"_qs << u"alert"_qs;
    // Removing the inner script would join "</sty" and "le>" into a style end tag.
    QTest::newRow("style end formed by removal") << u"<style></sty<script></script>le><img src=x onerror=alert(1)></style>"_qs
                                                 << u"onerror=\""_qs;
    QTest::newRow("frameset") << u"<frameset onload=alert(1)><frame src=\"javascript:alert(2)\">"_qs << u"alert"_qs;
    QTest::newRow("decimal reference running into a letter") << u"<a href=\"&#106avascript:alert(1)\">x</a>"_qs << u"alert"_qs;
    QTest::newRow("zero-padded references without semicolons") << u"<a href=\"&#0000106avascript&#58alert(1)\">x</a>"_qs
                                                              << u"alert"_qs;
    // SVG animation elements that name a handler or a link attribute must leave neither the script
    // text nor the animated address.
    QTest::newRow("SVG set of a handler") << u"<svg><set attributeName=\"onload\" to=\"alert(1)\"/></svg>"_qs << u"alert"_qs;
    QTest::newRow("SVG animation of a link")
        << u"<svg><a><animate attributeName=\"href\" values=\"https://attacker.example/\"/><text>x</text></a></svg>"_qs
        << u"attacker"_qs;
    QTest::newRow("SVG transform and motion animations")
        << u"<svg><animateTransform attributeName=\"onbegin\" to=\"alert(1)\"/><animateMotion attributeName=\"onend\" to=\"alert(2)\"/></svg>"_qs
        << u"alert"_qs;
}

void tst_ReaderHTML::canonicalThenSanitised()
{
    QFETCH(QString, html);
    QFETCH(QString, forbidden);
    // The output is lower-cased so a change of case cannot hide the forbidden text; on failure the
    // output is printed.
    const QString out = ReaderHTML::sanitize(html).toLower();
    QVERIFY2(!out.contains(forbidden), qPrintable(out));
}

// Builds a main that runs the tests without a GUI application object; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ReaderHTML)
#include "tst_ReaderHTML.moc"
