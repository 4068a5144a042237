#pragma once

#include "Attachment.h"
#include "Uuid.h"

#include <QList>
#include <QString>
#include <QTextFormat>

#include <functional>
#include <memory>

class QTextDocument;

// Converts between the composer's rich text and the HTML of outgoing mail.
namespace RichText {

// Character-format property marking the signature: any value counts, only its presence matters.
inline constexpr int FCSignature = QTextFormat::UserProperty + 1;
// List-format property holding the QTextListFormat::Style of a list whose markers are literal text of its
// items; such a list draws no marker of its own, so the editor never shows two.
inline constexpr int ListMarker = QTextFormat::UserProperty + 2;
// URL scheme of pictures inserted in the editor; their pixels live in the document's resources.
inline constexpr QStringView pictureScheme = u"picture";

// Text sizes are pixels: the settings', the size menu's, the editors' and mail's. A document keeps each
// as a point size of 96 dpi, since its pixel sizes are whole numbers and the quick reply writes at 13.5,
// in the half-point steps a text item draws its own font in, so that typed text is kept at its size too.
inline constexpr double pointsPerPixel = 0.75;
double points(double pixels);
// The size a run of characters shows at in pixels, its own or else the document's.
double shownSize(const QTextCharFormat &format, const QTextDocument &document);

// The HTML fragment of the whole body, the same bytes for the same document and UUIDs. Each picture in the
// body is written as a PNG into attachmentFolder (created when missing) and appended to inlineOut as an
// inline attachment that the fragment refers to by "cid:"; a picture that cannot be encoded is left out.
// Never fails. `uuid` draws the attachments' ids and content ids.
QString html(const QTextDocument &body, const QString &attachmentFolder, QList<Attachment> &inlineOut,
    double composeFontSize = 14, const std::function<QString()> &uuid = Uuid::make);
// The body as HTML that `attributed` reads back whole: its pictures travel inside it as data: URLs. For
// handing a body to another editor, never for mail.
QString portableHTML(const QTextDocument &body);
// The body as the plain-text part of mail: list items keep their markers, the caret's empty last line goes.
QString text(const QTextDocument &body);
// A document holding the given HTML in the compose font. It loads no resource but data: pictures, and keeps
// links only for http, https and mailto.
std::unique_ptr<QTextDocument> attributed(const QString &html, double composeFontSize = 14);
// Whether a link to `target` may stay a link in the composer: http, https and mailto only.
bool isAllowedLink(const QString &target);
// A document holding the given plain text in the compose font.
std::unique_ptr<QTextDocument> plain(const QString &text, double composeFontSize = 14);

}
