#pragma once

#include <QList>
#include <QString>

#include <optional>

// The rules of the blocked-senders list: which entry blocking an address makes, and which senders an
// entry covers. Entries are stored lower-cased; an entry is an address, or "@" and a domain.
//
// Invariants:
// - a domain entry covers that domain, not its subdomains nor a look-alike ending ("@x.example" covers
//   "a@x.example", not "a@sub.x.example" nor "a@evilx.example"), because the at sign takes part in the test;
// - no entry is empty, and no domain entry holds a second at sign: neither names a sender.
class BlockList {
public:
    // The entry that blocks the address, or with `wholeDomain` everyone at its domain (an argument
    // without "@" is a bare domain); none when the argument names no sender.
    static std::optional<QString> entryFor(const QString &address, bool wholeDomain);
    // Whether an entry covers the lower-cased address.
    static bool covers(const QString &entry, const QString &lowered);
    static bool covers(const QList<QString> &entries, const QString &lowered);
};
