#pragma once

#include "Account.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// Short labels for an account where there is little room. Characters are user-perceived characters; case
// mappings are Unicode's full ones, independent of the user's locale. Nothing is cached: the results follow
// the accounts passed in.
namespace AccountInitials {

// The lower-cased account names that are a provider's default label rather than a person's or a team's.
const QSet<QString> &generic();

// One or two upper-case characters from the first characters of the first two words (split at " ._-+@"),
// or from the first two letters and digits of a one-word text. Never empty: "@" when nothing qualifies.
QString of(QStringView text);

} // namespace AccountInitials

// The letters on an account's tile, made unique among `sidebarAccounts` (the accounts the sidebar shows,
// in their order): the ordinary initials, else three letters, else the initials of the address's local
// part, else the first letter and a number. Never empty.
QString tileInitials(const Account &account, const QList<Account> &sidebarAccounts);

// The account's name, or the local part of its address when another of `accounts` carries the same name
// in any letter case. May be empty when the name is.
QString shortName(const Account &account, const QList<Account> &accounts);
