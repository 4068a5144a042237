/*
 * Converts folders to and from JSON and hashes them through one field table. It also derives an
 * identifier, a display name and a nesting depth from the path and its delimiter.
 */
#include "Folder.h"

#include "JsonCodec.h"

namespace {
constexpr auto folderFields = std::make_tuple(
    JsonCodec::JsonField{"accountID", &Folder::accountID},
    JsonCodec::JsonField{"rawPath", &Folder::rawPath},
    JsonCodec::JsonField{"path", &Folder::path},
    JsonCodec::JsonField{"delimiter", &Folder::delimiter},
    JsonCodec::JsonField{"role", &Folder::role},
    JsonCodec::JsonField{"selectable", &Folder::selectable},
    JsonCodec::JsonField{"unread", &Folder::unread},
    JsonCodec::JsonField{"total", &Folder::total},
    JsonCodec::JsonField{"uidValidity", &Folder::uidValidity},
    JsonCodec::JsonField{"uidNext", &Folder::uidNext},
    JsonCodec::JsonField{"modSeq", &Folder::modSeq});
} // namespace

std::optional<Folder> Folder::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Folder>(json, folderFields, "Folder", error);
}

void Folder::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, folderFields);
}

size_t qHash(const Folder &folder, size_t seed)
{
    return JsonCodec::hashRecord(folder, folderFields, seed);
}

QString Folder::id() const
{
    // U+0001 keeps ("ab", "c") and ("a", "bc") apart, as long as the account id holds no U+0001
    // itself.
    return accountID + QChar(0x0001) + rawPath;
}

QString Folder::name() const
{
    if (delimiter.isEmpty())
        return path;
    // "Work/Projects" with "/" gives "Projects". A trailing delimiter, as in "Work/", leaves an
    // empty last level, and then the whole path is shown.
    const QString last = path.split(delimiter).constLast();
    return last.isEmpty() ? path : last;
}

int Folder::depth() const
{
    if (delimiter.isEmpty())
        return 0;
    // "Work/Projects" has depth 1, "INBOX" has depth 0, and without a hierarchy every folder sits
    // at 0.
    return int(path.split(delimiter).size() - 1);
}
