#pragma once

#include "Account.h"
#include "AppSettings.h"
#include "FolderRole.h"
#include "ListItem.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class MailStore;

// What a message row says and how it is coloured, apart from its layout: the sender line, the excerpt,
// the unread bar, the chips of the second line, the third line's chip or excerpt, the account tag and the
// background. Every text here is mail data shown as plain text by the views.
namespace MessageRowText {

// The fixed blue of bars and the needs-reply chip, whatever the accent.
inline const QColor blue{63, 134, 247};

struct Chip {
    QString title;
    // Our own icon set; empty for none.
    QString icon;
    // The platform symbol of a topic chip; empty for the other chips.
    QString symbol;
    // Invalid: the palette's tertiary text colour.
    QColor color;
    QString tooltip;

    friend bool operator==(const Chip &, const Chip &) = default;
};

struct AccountTag {
    QString shortName;
    QColor ink;
    QString tooltip;
    ProviderKind provider = ProviderKind::imap;
    // The generic mark's tint for an IMAP account (its logo otherwise).
    QColor glyphInk;

    friend bool operator==(const AccountTag &, const AccountTag &) = default;
};

// "To …" in Sent, "Draft to …" in Drafts, up to three first names of a conversation's other people, else
// the sender. `isMine` tells the user's own addresses.
QString senderLine(const ListItem &item, FolderRole role, const std::function<bool(const MailAddress &)> &isMine);
// "You: " before the excerpt of a conversation the user answered last; a space for an empty excerpt.
QString previewText(const ListItem &item);
// The ink of the account's tint: the colour index modulo 9 keeping its sign, blue when negative.
QColor accountInk(const Account &account);
// The unread bar: the account's ink under custom colours, else the fixed blue.
QColor barColor(const AppSettings &settings, const Account *account);
// The status chips, the topic chip and the label chips of the second line, in order.
QList<Chip> lineTwoChips(const ListItem &item, const MailStore &store);
// The wide row's chips before its subject: needs reply, then the topic.
QList<Chip> wideChips(const ListItem &item, const MailStore &store);
// The account tag of the third line and of the wide row; none when it is off or the account is unknown.
std::optional<AccountTag> accountTag(const MessageSummary &message, const MailStore &store);
// "selection", "unread" (the 3.5 % tint; the view swaps in its hover fill while hovered) or "" for the
// plain fill, which the view also replaces with its hover fill.
QString background(const ListItem &item, bool selected, UnreadStyle style);
// The account bar of the standard row: shown, wide (unread under the bar style), and its colour.
struct Bar {
    bool shown = false;
    // The wide row's bar: every row of a known account once there are several accounts.
    bool wideShown = false;
    bool emphasised = false;
    QColor color;
    QString tooltip;
};
Bar standardBar(const ListItem &item, const MailStore &store);

} // namespace MessageRowText
