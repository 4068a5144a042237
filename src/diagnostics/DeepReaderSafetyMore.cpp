#include "DeepTest.h"

#include "Graphemes.h"
#include "Persistence.h"

// The sections of this group that need the transport, the AI service and sender pictures join when
// those land; attachment names are the store's own.
void DeepTest::readerSafetyMore()
{
    readerSafetyWaysIn();

    header(u"\nAttachment file names"_qs);

    check(u"“..” can't climb out of the folder"_qs, Persistence::fileName(u".."_qs, {}) == u"Attachment");
    check(u"A slash can't make a folder"_qs, Persistence::fileName(u"a/b.png"_qs, {}) == u"a-b.png");
    check(u"A hidden name is shown"_qs, Persistence::fileName(u".env"_qs, {}) == u"env");

    const QString second = Persistence::fileName(u"image.png"_qs, {u"image.png"_qs});
    bool twoStayTwo = second == u"image 2.png";
    if (twoStayTwo)
        twoStayTwo = Persistence::fileName(u"Image.PNG"_qs, {u"image.png"_qs, u"image 2.png"_qs}) == u"Image 3.PNG";
    check(u"Two “image.png” in one mail stay two files"_qs, twoStayTwo);

    const QString longName = Persistence::fileName(QString(400, u'x') + u".pdf"_qs, {});
    check(u"A very long name is cut, keeping its type"_qs,
          Graphemes::count(longName) <= 125 && longName.endsWith(u".pdf"),
          [&] { return QString::number(Graphemes::count(longName)); });
    check(u"An empty name gets one"_qs, Persistence::fileName(u"   "_qs, {}) == u"Attachment");
}
