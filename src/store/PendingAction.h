#pragma once

#include "AccountEngine.h"
#include "EnumCases.h"
#include "MessageSummary.h"
#include "Uuid.h"

#include <QList>
#include <QMap>
#include <QString>

#include <rapidjson/fwd.h>

#include <optional>

class JsonWriter;

// A change of mail on a server that could not reach it: kept in the saved state, per account in the
// order asked, until a connection of the account sends it.
struct PendingAction {
    enum class Kind { flag, move, remove };

    QString id = Uuid::make();
    QString accountID;
    Kind kind = Kind::flag;
    // Folder raw path -> the UIDs concerned there, and the UIDVALIDITY they belong to.
    QMap<QString, QList<quint32>> uids;
    QMap<QString, quint32> uidValidities;
    // A flag change: the flag and whether it is set.
    QString flag;
    bool on = false;
    // A move: the destination, the records as they were and the local copies waiting in the
    // destination, index by index, so a move the server finally refuses can be taken back.
    QString to;
    QList<MessageSummary> originals;
    QList<QString> placeholderIDs;

    AccountEngine::UIDMap uidMap() const;
    void setUIDMap(const AccountEngine::UIDMap &map);
    // What the failure toast and the activity entry call it: "mark the mail", "move the mail"...
    QString label() const;

    static std::optional<PendingAction> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const PendingAction &, const PendingAction &) = default;
};

template <>
struct EnumCases<PendingAction::Kind> {
    static constexpr std::array<std::string_view, 3> names{"flag", "move", "remove"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "PendingAction.Kind";
};
