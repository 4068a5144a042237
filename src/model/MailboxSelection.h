#pragma once

#include "EnumCases.h"
#include "FolderRole.h"
#include "SmartBox.h"

#include <QString>

#include <rapidjson/fwd.h>

#include <optional>

class JsonWriter;

// Which mailbox the message list shows: a unified view, an account's inbox or folder, a label,
// a smart folder or a smart box. Built only through the factories, so payload slots a case does
// not use stay empty and the defaulted equality compares exactly the case and its payload.
class MailboxSelection {
public:
    enum class Case {
        allInboxes,
        vips,
        starred,
        needsReply,
        snoozed,
        scheduled,
        allSent,
        allDrafts,
        allArchive,
        allSpam,
        allTrash,
        label,
        smart,
        box,
        folder,
        accountInbox,
    };

    MailboxSelection() = default;

    static MailboxSelection allInboxes() { return MailboxSelection(Case::allInboxes); }
    static MailboxSelection vips() { return MailboxSelection(Case::vips); }
    static MailboxSelection starred() { return MailboxSelection(Case::starred); }
    static MailboxSelection needsReply() { return MailboxSelection(Case::needsReply); }
    static MailboxSelection snoozed() { return MailboxSelection(Case::snoozed); }
    static MailboxSelection scheduled() { return MailboxSelection(Case::scheduled); }
    static MailboxSelection allSent() { return MailboxSelection(Case::allSent); }
    static MailboxSelection allDrafts() { return MailboxSelection(Case::allDrafts); }
    static MailboxSelection allArchive() { return MailboxSelection(Case::allArchive); }
    static MailboxSelection allSpam() { return MailboxSelection(Case::allSpam); }
    static MailboxSelection allTrash() { return MailboxSelection(Case::allTrash); }
    static MailboxSelection label(const QString &labelID) { return MailboxSelection(Case::label, labelID); }
    static MailboxSelection smart(const QString &smartFolderID) { return MailboxSelection(Case::smart, smartFolderID); }
    static MailboxSelection box(SmartBox smartBox);
    static MailboxSelection folder(const QString &accountID, const QString &rawPath)
    {
        return MailboxSelection(Case::folder, accountID, rawPath);
    }
    static MailboxSelection accountInbox(const QString &accountID)
    {
        return MailboxSelection(Case::accountInbox, accountID);
    }
    // A case without payload; nothing for the cases that carry one.
    static std::optional<MailboxSelection> unified(Case kind);

    Case kind() const { return m_case; }
    // The label id, smart folder id or account id of `label`, `smart`, `folder` and `accountInbox`.
    const QString &id() const { return m_text; }
    const QString &accountID() const { return m_text; }
    const QString &rawPath() const { return m_rawPath; }
    // The box of `box`; nothing for every other case.
    std::optional<SmartBox> smartBox() const;

    // The role whose folders a unified view gathers from every account.
    std::optional<FolderRole> unifiedRole() const;

    static std::optional<MailboxSelection> fromJson(const rapidjson::Value &json, QString *error = nullptr);
    void toJson(JsonWriter &writer) const;

    friend bool operator==(const MailboxSelection &, const MailboxSelection &) = default;

private:
    explicit MailboxSelection(Case kind, QString text = {}, QString rawPath = {})
        : m_case(kind), m_text(std::move(text)), m_rawPath(std::move(rawPath))
    {
    }

    Case m_case = Case::allInboxes;
    // label, smart, accountInbox: the id; folder: the account id.
    QString m_text;
    QString m_rawPath;
    int m_box = -1;
};

template <>
struct EnumCases<MailboxSelection::Case> {
    static constexpr std::array<std::string_view, 16> names{
        "allInboxes", "vips",     "starred", "needsReply", "snoozed", "scheduled", "allSent", "allDrafts",
        "allArchive", "allSpam",  "allTrash", "label",     "smart",   "box",       "folder",  "accountInbox"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "MailboxSelection";
};

size_t qHash(const MailboxSelection &selection, size_t seed = 0);
