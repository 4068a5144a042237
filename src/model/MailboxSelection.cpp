/*
 * Builds, reads and writes mailbox selections. Cases from `label` onward carry a payload: text for
 * label, smart and accountInbox, a SmartBox position for box, and an account id and raw path for
 * folder. toJson writes a one-key object named after the case. fromJson finds the one member named
 * after a case, checks the shape of its payload and rebuilds the selection through the factories.
 * qHash mixes in the case and only the payload that case uses.
 */
#include "MailboxSelection.h"

#include "JsonCodec.h"

namespace {

// Relies on declaration order: every case from `label` on carries a payload and every case before
// it has none, so a new case must keep that split.
bool hasPayload(MailboxSelection::Case kind)
{
    return kind >= MailboxSelection::Case::label;
}

// Reads the one text member of a payload object.
bool readText(const rapidjson::Value &payload, std::string_view key, QString &out, QString &error)
{
    // A missing key fails, and so does a value of the wrong type, whose problem is wrapped under
    // the key's name.
    const auto member = payload.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (member == payload.MemberEnd()) {
        error = JsonCodec::keyMissing(key);
        return false;
    }
    QString problem;
    if (!JsonCodec::read(member->value, out, problem)) {
        error = JsonCodec::atKey(key, problem);
        return false;
    }
    return true;
}

} // namespace

MailboxSelection MailboxSelection::box(SmartBox smartBox)
{
    MailboxSelection selection(Case::box);
    // The box is stored as its enum position, and smartBox() turns it back with enumFromNumber.
    selection.m_box = int(enumPosition(smartBox));
    return selection;
}

std::optional<MailboxSelection> MailboxSelection::unified(Case kind)
{
    if (hasPayload(kind))
        return std::nullopt;
    return MailboxSelection(kind);
}

std::optional<SmartBox> MailboxSelection::smartBox() const
{
    if (m_case != Case::box)
        return std::nullopt;
    return enumFromNumber<SmartBox>(m_box);
}

std::optional<FolderRole> MailboxSelection::unifiedRole() const
{
    switch (m_case) {
    case Case::allInboxes:
        return FolderRole::inbox;
    case Case::allSent:
        return FolderRole::sent;
    case Case::allDrafts:
        return FolderRole::drafts;
    case Case::allArchive:
        return FolderRole::archive;
    case Case::allSpam:
        return FolderRole::spam;
    case Case::allTrash:
        return FolderRole::trash;
    default:
        return std::nullopt;
    }
}

// {"<case>": {}} for the unified views, {"<case>": {"_0": …}} for one payload value and
// {"folder": {"accountID": …, "rawPath": …}}: the payload-enumeration form the state file uses.
void MailboxSelection::toJson(JsonWriter &writer) const
{
    writer.startObject();
    writer.key(caseName(m_case));
    writer.startObject();
    switch (m_case) {
    case Case::label:
    case Case::smart:
    case Case::accountInbox:
        writer.key("_0");
        writer.value(m_text);
        break;
    case Case::box:
        writer.key("_0");
        // A box selection's m_box is always set by box() from a real SmartBox, so smartBox() holds
        // a value here.
        JsonCodec::write(writer, *smartBox());
        break;
    case Case::folder:
        writer.key("accountID");
        writer.value(m_text);
        writer.key("rawPath");
        writer.value(m_rawPath);
        break;
    default:
        break;
    }
    writer.endObject();
    writer.endObject();
}

std::optional<MailboxSelection> MailboxSelection::fromJson(const rapidjson::Value &json, QString *error)
{
    auto fail = [&](const QString &problem) -> std::optional<MailboxSelection> {
        if (error)
            *error = JsonCodec::inRecord("MailboxSelection", problem);
        return std::nullopt;
    };
    if (!json.IsObject())
        return fail(QStringLiteral("must be an object"));

    // Members whose names are not case names are ignored; exactly one must remain.
    std::optional<Case> kind;
    const rapidjson::Value *payload = nullptr;
    int counted = 0;
    for (auto member = json.MemberBegin(); member != json.MemberEnd(); ++member) {
        // A member named "label" counts and one named "extra" is skipped. Two case names, such as
        // "label" and "smart", give a count of 2 and fail, and so does an object with none.
        const auto name = enumFromName<Case>(std::string_view(member->name.GetString(), member->name.GetStringLength()));
        if (!name)
            continue;
        ++counted;
        kind = name;
        payload = &member->value;
    }
    if (counted != 1)
        return fail(QStringLiteral("Invalid number of keys found, expected one."));

    const QString key = rawValue(*kind);
    // Cases without a payload still need an object: {"allInboxes": {}} passes and {"allInboxes":
    // true} fails.
    if (!payload->IsObject())
        return fail(QStringLiteral("key \"%1\" must be an object").arg(key));
    if (!hasPayload(*kind))
        return MailboxSelection(*kind);

    QString problem;
    QString text;
    QString rawPath;
    switch (*kind) {
    case Case::box: {
        const auto member = payload->FindMember("_0");
        if (member == payload->MemberEnd())
            return fail(JsonCodec::atKey("box", JsonCodec::keyMissing("_0")));
        SmartBox smartBox{};
        if (!JsonCodec::read(member->value, smartBox, problem))
            return fail(JsonCodec::atKey("box", JsonCodec::atKey("_0", problem)));
        return MailboxSelection::box(smartBox);
    }
    case Case::folder:
        // The second read runs only if the first succeeds, so `problem` names the first key that
        // failed.
        if (!readText(*payload, "accountID", text, problem) || !readText(*payload, "rawPath", rawPath, problem))
            return fail(JsonCodec::atKey("folder", problem));
        return MailboxSelection::folder(text, rawPath);
    default:
        // Reached by label, smart and accountInbox, the payload cases left after box and folder.
        if (!readText(*payload, "_0", text, problem))
            return fail(JsonCodec::atKey(caseName(*kind), problem));
        return MailboxSelection(*kind, text);
    }
}

size_t qHash(const MailboxSelection &selection, size_t seed)
{
    // The case goes in first, so label "x" and smart "x" start their payload hash from different
    // seeds.
    seed = qHash(int(selection.kind()), seed);
    switch (selection.kind()) {
    case MailboxSelection::Case::box:
        return hashEnum(*selection.smartBox(), seed);
    case MailboxSelection::Case::folder:
        return qHash(selection.rawPath(), qHash(selection.accountID(), seed));
    default:
        // Cases without a payload hash their empty id(), so they differ only by case.
        return qHash(selection.id(), seed);
    }
}
