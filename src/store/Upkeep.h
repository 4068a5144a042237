#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "FolderRole.h"
#include "MessageSummary.h"
#include "MessageTable.h"
#include "SignInCode.h"
#include "StoreReach.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// The store's upkeep over the message table: the sign-in codes menu, codes found afresh when their rules
// change, and which downloads stay on the device. The part holds the menu; what its rules change in the
// mail, the settings and the downloads goes back through the outlet.
//
// Invariants:
// - the codes menu holds at most ten entries, newest first, from mail of the last day outside Trash, and
//   is told through the outlet once when it is replaced by a different one, never when it is equal;
// - codes are checked afresh once per change of their rules, never at every start;
// - a download is kept while its mail is within the kept months (one at the least), flagged, pinned,
//   snoozed, labelled or a draft; the sample mailbox's and those of unknown accounts are never pruned.
class Upkeep {
public:
    // The accounts and folder roles a prune judges by, safe to read on any thread.
    struct Holdings {
        // The accounts whose downloads may go: those of real accounts, not the sample mailbox's.
        QSet<QString> realAccounts;
        std::function<FolderRole(const MessageSummary &)> role;
    };

    // What upkeep reads of the store.
    struct Source {
        const AppSettings &settings;
        const MessageTable &messages;
        // The role of a message's folder, overrides applied.
        std::function<FolderRole(const MessageSummary &)> role;
        // What a prune reads on a worker, taken on the owner's thread.
        std::function<Holdings()> holdings;
        // A sealed store prunes nothing and saves nothing.
        StoreReach reach;
    };

    // What upkeep asks of the store.
    struct Outlet {
        // The codes menu changed: the views read it again.
        std::function<void()> codesChanged;
        // One message stored in place, so the store's caches follow.
        std::function<void(const MessageSummary &)> setMessage;
        std::function<void(const std::function<void(AppSettings &)> &)> changeSettings;
        // The mail changed in a way the lists read: their caches are worked out again.
        std::function<void()> dataChanged;
        std::function<void()> save;
        // Takes these messages' downloads out of memory and off the disk.
        std::function<void(const QList<QString> &ids)> dropDownloads;
    };

    Upkeep(Source source, Outlet outlet);

    const QList<SignInCode> &signInCodes() const { return m_signInCodes; }
    void setSignInCodes(QList<SignInCode> value);
    // The codes menu worked out afresh from the mail held now.
    void rebuildCodes();
    // The stored codes found afresh when the code rules changed since they were found; nothing otherwise.
    void recheckCodes();
    // The date from which mail keeps its downloads under the settings' kept months.
    double keepCutoff() const;
    bool keptOnDevice(const MessageSummary &message, double cutoff) const;
    // Drops the downloads of real accounts' mail no longer kept on the device; nothing in a sealed store. The mail
    // is judged on a worker; what it finds is dropped on the owner's thread once it is done, unless the mail
    // is kept by then.
    void pruneOldDownloads();

    // The version of the code rules stored codes are found with now.
    static constexpr std::int64_t codeRulesVersion = 2;

    // The sign-in codes and links of recent mail at `now`, for the menu.
    static QList<SignInCode> codes(const Source &source, double now);
    // Whether codes stored under rules of `rulesVersion` are to be found afresh.
    static bool codesOutdated(std::int64_t rulesVersion) { return rulesVersion < codeRulesVersion; }
    // The messages whose stored code the current rules find otherwise, with the code they find now.
    static QList<MessageSummary> recheckedCodes(const MessageTable &messages);
    // The date from which mail keeps its downloads, `keepMonths` before `now`.
    static double keepCutoff(std::int64_t keepMonths, const QDateTime &now);
    static bool keptOnDevice(const MessageSummary &message, double cutoff, FolderRole role);
    // The messages of real accounts whose downloads may go.
    static QList<QString> prunable(const MessageTable &messages, const Holdings &holdings, double cutoff);

private:
    Source m_source;
    Outlet m_outlet;
    QList<SignInCode> m_signInCodes;
    // Where a prune's result is taken: on the owner's thread, never after the part.
    QObject m_pruned;
};
