#pragma once

#include "Account.h"
#include "ActivityItem.h"
#include "AppSettings.h"
#include "LocalMeta.h"
#include "MailLabel.h"
#include "Note.h"
#include "OutgoingMessage.h"
#include "PendingAction.h"
#include "Signature.h"
#include "SmartFolder.h"
#include "Template.h"
#include "Workspace.h"

#include <QList>
#include <QMap>
#include <QString>

#include <rapidjson/fwd.h>

#include <optional>

class JsonWriter;

// The content of "state.json": everything the store keeps apart from the per-account mail files
// and the bodies. Written in field order; every key but "localMeta" and "pendingActions" is required in a strict read.
struct SavedState {
    AppSettings settings;
    QList<Account> accounts;
    QList<MailLabel> labels;
    QList<SmartFolder> smartFolders;
    QList<Workspace> workspaces;
    QList<QString> vips;
    QList<Template> templates;
    QList<Signature> signatures;
    QList<Note> notes;
    QList<ActivityItem> activity;
    QList<OutgoingMessage> outgoing;
    QList<QString> knownSenders;
    QList<QString> collapsedSections;
    // Meta key -> local state; left out of the file when absent.
    std::optional<QMap<QString, LocalMeta>> localMeta;
    // Server actions kept until their account's next connection; left out of the file when none.
    std::optional<QList<PendingAction>> pendingActions;

    static std::optional<SavedState> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const SavedState &, const SavedState &) = default;
};
