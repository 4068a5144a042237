/*
 * Maps a file extension to the MIME type an attachment is sent as, using a fixed table built once,
 * on the first call.
 */
#include "MimeTypes.h"

#include <QHash>

namespace MimeTypes {

QString forExtension(const QString &extension)
{
    // Keys are lower-case and have no leading dot, so ".pdf" does not match while "PDF" does once
    // lowered.
    static const QHash<QString, QString> types = {
        { u"pdf"_qs, u"application/pdf"_qs },
        { u"png"_qs, u"image/png"_qs },
        { u"jpg"_qs, u"image/jpeg"_qs },
        { u"jpeg"_qs, u"image/jpeg"_qs },
        { u"gif"_qs, u"image/gif"_qs },
        { u"heic"_qs, u"image/heic"_qs },
        { u"webp"_qs, u"image/webp"_qs },
        { u"txt"_qs, u"text/plain"_qs },
        { u"csv"_qs, u"text/csv"_qs },
        { u"html"_qs, u"text/html"_qs },
        { u"htm"_qs, u"text/html"_qs },
        { u"zip"_qs, u"application/zip"_qs },
        { u"doc"_qs, u"application/msword"_qs },
        { u"docx"_qs, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs },
        { u"xls"_qs, u"application/vnd.ms-excel"_qs },
        { u"xlsx"_qs, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_qs },
        { u"ppt"_qs, u"application/vnd.ms-powerpoint"_qs },
        { u"pptx"_qs, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_qs },
        { u"key"_qs, u"application/x-iwork-keynote-sffkey"_qs },
        { u"pages"_qs, u"application/x-iwork-pages-sffpages"_qs },
        { u"numbers"_qs, u"application/x-iwork-numbers-sffnumbers"_qs },
        { u"mp4"_qs, u"video/mp4"_qs },
        { u"mov"_qs, u"video/quicktime"_qs },
        { u"mp3"_qs, u"audio/mpeg"_qs },
        { u"m4a"_qs, u"audio/mp4"_qs },
        { u"ics"_qs, u"text/calendar"_qs },
        { u"eml"_qs, u"message/rfc822"_qs },
    };
    // Anything outside the table falls back to application/octet-stream, the empty string
    // included. For example, "JPG" lowers to "jpg" and gives image/jpeg.
    return types.value(extension.toLower(), u"application/octet-stream"_qs);
}

}
