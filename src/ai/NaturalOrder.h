#pragma once

#include <QStringList>

// The order people expect of numbered names, as the Finder sorts them: runs of digits compare by
// their value ("v9" before "v18", "gpt-4o" before "gpt-10"), letters without regard to case.
namespace NaturalOrder {

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare(QStringView a, QStringView b);
// Highest first: newer numbered models and Node versions lead.
void sortDescending(QStringList &names);

} // namespace NaturalOrder
