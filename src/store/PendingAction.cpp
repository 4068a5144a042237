/*
 * Converts a pending server change to and from JSON through one shared field table. It also turns
 * the record's two parallel per-folder maps (UIDs, and the UIDVALIDITY they belong to) into the
 * engine's combined UID map and back.
 */
#include "PendingAction.h"

#include "JsonCodec.h"

namespace {
// One table drives both reading and writing, so a field added here is saved and loaded alike. The
// quoted keys are what saved state files hold, so renaming one changes the saved format.
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"id", &PendingAction::id},
    JsonCodec::JsonField{"accountID", &PendingAction::accountID},
    JsonCodec::JsonField{"kind", &PendingAction::kind},
    JsonCodec::JsonField{"uids", &PendingAction::uids},
    JsonCodec::JsonField{"uidValidities", &PendingAction::uidValidities},
    JsonCodec::JsonField{"flag", &PendingAction::flag},
    JsonCodec::JsonField{"on", &PendingAction::on},
    JsonCodec::JsonField{"to", &PendingAction::to},
    JsonCodec::JsonField{"originals", &PendingAction::originals},
    JsonCodec::JsonField{"placeholderIDs", &PendingAction::placeholderIDs});
} // namespace

AccountEngine::UIDMap PendingAction::uidMap() const
{
    AccountEngine::UIDMap map;
    for (auto it = uids.cbegin(); it != uids.cend(); ++it)
        map.insert(it.key(), {it.value(), uidValidities.value(it.key())});
    return map;
}

void PendingAction::setUIDMap(const AccountEngine::UIDMap &map)
{
    // Both maps are cleared first, so folders absent from the new map keep no stale entries and
    // the two maps stay keyed alike.
    uids.clear();
    uidValidities.clear();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        uids.insert(it.key(), it->uids);
        uidValidities.insert(it.key(), it->uidValidity);
    }
}

QString PendingAction::label() const
{
    switch (kind) {
    case Kind::flag:
        return on ? u"mark the mail"_qs : u"unmark the mail"_qs;
    case Kind::move:
        return u"move the mail"_qs;
    case Kind::remove:
        return u"delete the mail"_qs;
    }
    // Reached only for a Kind value outside the three cases, such as one cast from an out-of-range
    // integer.
    return {};
}

std::optional<PendingAction> PendingAction::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<PendingAction>(json, fields, "PendingAction", error);
}

void PendingAction::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}
