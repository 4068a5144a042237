/*
 * Reads and writes SavedState as one JSON record through JsonCodec, driven by a single table of
 * keys and members.
 */
#include "SavedState.h"

#include "JsonCodec.h"

namespace {
// Reading and writing share this tuple, so its order is the order the keys are written in, and a
// renamed key changes both directions of the file format.
constexpr auto fields = std::make_tuple(
    JsonCodec::JsonField{"settings", &SavedState::settings},
    JsonCodec::JsonField{"accounts", &SavedState::accounts},
    JsonCodec::JsonField{"labels", &SavedState::labels},
    JsonCodec::JsonField{"smartFolders", &SavedState::smartFolders},
    JsonCodec::JsonField{"workspaces", &SavedState::workspaces},
    JsonCodec::JsonField{"vips", &SavedState::vips},
    JsonCodec::JsonField{"templates", &SavedState::templates},
    JsonCodec::JsonField{"signatures", &SavedState::signatures},
    JsonCodec::JsonField{"notes", &SavedState::notes},
    JsonCodec::JsonField{"activity", &SavedState::activity},
    JsonCodec::JsonField{"outgoing", &SavedState::outgoing},
    JsonCodec::JsonField{"knownSenders", &SavedState::knownSenders},
    JsonCodec::JsonField{"collapsedSections", &SavedState::collapsedSections},
    JsonCodec::JsonField{"localMeta", &SavedState::localMeta},
    JsonCodec::JsonField{"pendingActions", &SavedState::pendingActions});
} // namespace

std::optional<SavedState> SavedState::fromJson(const rapidjson::Value &json, QString *error)
{
    // The error pointer may be null, as the header's default allows; "SavedState" names the record
    // for the codec.
    return JsonCodec::readRecord<SavedState>(json, fields, "SavedState", error);
}

void SavedState::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, fields);
}
