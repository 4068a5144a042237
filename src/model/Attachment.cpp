/*
 * Converts attachments to and from JSON and hashes them through one field table. It also chooses
 * an icon name from the MIME type or the filename's extension.
 */
#include "Attachment.h"

#include "JsonCodec.h"
#include "UnicodeText.h"

#include <QStringList>

namespace {
constexpr auto attachmentFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Attachment::id},
    JsonCodec::JsonField{"filename", &Attachment::filename},
    JsonCodec::JsonField{"mimeType", &Attachment::mimeType},
    JsonCodec::JsonField{"size", &Attachment::size},
    JsonCodec::JsonField{"contentID", &Attachment::contentID},
    JsonCodec::JsonField{"isInline", &Attachment::isInline},
    JsonCodec::JsonField{"localPath", &Attachment::localPath});
} // namespace

std::optional<Attachment> Attachment::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Attachment>(json, attachmentFields, "Attachment", error);
}

void Attachment::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, attachmentFields);
}

size_t qHash(const Attachment &attachment, size_t seed)
{
    return JsonCodec::hashRecord(attachment, attachmentFields, seed);
}

QString Attachment::icon() const
{
    // Any image MIME type wins over the file's extension.
    if (mimeType.startsWith(u"image/"_qs))
        return u"image-01"_qs;
    QStringView name = filename;
    // Trailing slashes are dropped, but a name of a single "/" is kept.
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    // When there is no slash, the index -1 + 1 gives 0 and the whole name is kept. Example:
    // "docs/Report.PDF" becomes "Report.PDF", its extension is "pdf", and the icon is "pdf-01".
    name = name.sliced(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name without a dot has an empty extension and gets the generic icon.
    const QString extension = dot < 0 ? QString() : UnicodeText::lowercased(name.sliced(dot + 1));
    if (extension == u"pdf")
        return u"pdf-01"_qs;
    static const QStringList archives{u"zip"_qs, u"gz"_qs, u"rar"_qs, u"7z"_qs, u"tar"_qs};
    // Only the last extension counts, so "backup.tar.gz" matches on "gz".
    if (archives.contains(extension))
        return u"zip-01"_qs;
    return u"file-02"_qs;
}
