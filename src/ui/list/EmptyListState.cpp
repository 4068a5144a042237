/*
 * Picks the text of the empty list from the pane's state. A load failure outside search wins
 * outright. Otherwise title, icon and hint each follow their own order of precedence, and the VIP
 * hint is added only in the VIPs mailbox.
 */
#include "EmptyListState.h"

namespace {

QString categoryTitle(InboxCategory category)
{
    switch (category) {
    case InboxCategory::primary: return u"Primary"_qs;
    case InboxCategory::updates: return u"Updates"_qs;
    case InboxCategory::promotions: return u"Promotions"_qs;
    case InboxCategory::social: return u"Social"_qs;
    }
    // Reached only for a value outside the four cases, and the title then ends after "Nothing in
    // ".
    return {};
}

} // namespace

EmptyListState EmptyListState::of(bool searchActive, const QString &searchText, ListFilter filter,
                                  const MailboxSelection &selection, bool allTabs, InboxCategory category,
                                  const std::optional<QString> &loadFailure)
{
    using Case = MailboxSelection::Case;
    // Empty only because nothing came from the server: "No mail here" would be untrue.
    if (loadFailure && !searchActive)
        return {u"Couldn't load this folder"_qs, u"alert-circle"_qs, *loadFailure, {}};
    // Reached with a load failure only while searching; the search's own empty state is shown
    // then.
    const bool inbox = selection.kind() == Case::allInboxes || selection.kind() == Case::accountInbox;
    const bool vips = selection.kind() == Case::vips;
    EmptyListState state;
    // Title precedence: search, then a filter, then any mailbox other than an inbox, then all
    // tabs, then the chosen category. Example: a folder with no search and no filter reads "No
    // mail here".
    if (searchActive)
        state.title = u"Nothing matches “"_qs + searchText + u"”"_qs;
    else if (filter != ListFilter::none)
        state.title = u"No "_qs + ::title(filter).toLower() + u" mail here"_qs;
    else if (!inbox)
        state.title = u"No mail here"_qs;
    else if (allTabs)
        state.title = u"Inbox zero"_qs;
    else
        state.title = u"Nothing in "_qs + categoryTitle(category);
    // Search takes the icon before VIPs, so a search inside VIPs shows the search icon but still
    // gets the VIP hint below.
    state.icon = searchActive ? u"search-01"_qs : vips ? u"crown"_qs : u"inbox"_qs;
    if (searchActive)
        state.hint = u"Try fewer words, or from:, subject:, has:attachment."_qs;
    else if (inbox)
        state.hint = u"Mail sorts itself into Primary, Updates, Promotions and Social as it arrives."_qs;
    else
        state.hint = u"Mail you move here shows up at once."_qs;
    if (vips)
        state.vipHint = u"Right-click a sender and choose Add to VIPs."_qs;
    return state;
}
