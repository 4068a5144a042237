/*
 * Stars or unstars the navigation's action targets as a single decision applied to all of them.
 */
#include "StarToggle.h"

#include "MailStore.h"

#include <algorithm>

namespace StarToggle {

void toggle(MailStore &store)
{
    const QList<QString> targets = store.navigation().actionTargets();
    // An empty target list, or any id missing from the store or unstarred, leads to starring
    // everything.
    const bool allStarred = !targets.isEmpty() && std::all_of(targets.cbegin(), targets.cend(), [&store](const QString &id) {
        const auto found = store.messages().constFind(id);
        return found != store.messages().cend() && found->flagged;
    });
    store.organiser().setFlagged(targets, !allStarred, true);
}

} // namespace StarToggle
