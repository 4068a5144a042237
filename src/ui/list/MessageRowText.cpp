/*
 * Builds the texts, colours and chips a list row shows for a message, from its ListItem and the
 * store's settings, accounts, labels and topics. Each function stands alone and only reads the
 * store; ListRowModel calls them per role when a view asks, so nothing here is cached. Chip
 * colours come from fixed constants, from a packed RGB value through rgb, or from an account's
 * tint through accountInk.
 */
#include "MessageRowText.h"

#include "AccountNames.h"
#include "MailStore.h"
#include "MailTopic.h"
#include "SidebarText.h"
#include "WorkspaceTintColors.h"

namespace MessageRowText {

namespace {

const QColor needsReplyBlue{63, 134, 247};
const QColor newSenderAmber{217, 164, 0};
const QColor gmailLabelSlate{100, 116, 139};
// Label chips shown per row; the rest are left to the reader.
constexpr qsizetype labelChipLimit = 2;
// First names a conversation's sender line names.
constexpr qsizetype senderNameLimit = 3;

QColor rgb(std::uint32_t value)
{
    // Unpacks 0xRRGGBB; the top byte is ignored. Example: 0x112233 gives red 17, green 34, blue
    // 51.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString accountTooltip(const QString &lead, const Account &account)
{
    return lead + u" · "_qs + account.address().email.trimmed();
}

std::optional<Chip> topicChip(const MessageSummary &message, const MailStore &store)
{
    // None when the store finds no topic; the tooltip puts "About: " before the topic's title.
    const std::optional<MailTopic> topic = store.mailLists().topic(message);
    if (!topic)
        return std::nullopt;
    const QString name = title(*topic);
    return Chip{name, {}, symbol(*topic), rgb(color(*topic)), u"About: "_qs + name};
}

} // namespace

QString senderLine(const ListItem &item, FolderRole role, const std::function<bool(const MailAddress &)> &isMine)
{
    const MessageSummary &message = item.message;
    // In Sent every recipient is named, so an empty To list yields just "To ".
    if (role == FolderRole::sent) {
        QStringList names;
        for (const MailAddress &address : message.to)
            names.append(address.display());
        return u"To "_qs + names.join(u", "_qs);
    }
    if (role == FolderRole::drafts)
        return u"Draft to "_qs + (message.to.isEmpty() ? u"…"_qs : message.to.first().display());
    // Names are compared after firstName, so two people with the same first name count once. Fewer
    // than two distinct names fall back to the sender, and more than senderNameLimit are cut to
    // the first ones in participant order.
    if (item.count > 1) {
        QStringList names;
        for (const MailAddress &person : item.participants) {
            if (isMine(person))
                continue;
            const QString name = person.firstName();
            if (!names.contains(name))
                names.append(name);
        }
        if (names.size() >= 2)
            return names.mid(0, senderNameLimit).join(u", "_qs);
    }
    return message.from.display();
}

QString previewText(const ListItem &item)
{
    // The "You: " prefix needs a conversation of more than one message; with an empty excerpt it
    // stands alone.
    if (item.lastFromMe && item.count > 1)
        return u"You: "_qs + item.message.preview;
    return item.message.preview.isEmpty() ? u" "_qs : item.message.preview;
}

QColor accountInk(const Account &account)
{
    return WorkspaceTintColors::ink(WorkspaceTint(SidebarText::accountTint(account.colorIndex)));
}

QColor barColor(const AppSettings &settings, const Account *account)
{
    // Both custom colours and a known account are needed for the account's ink.
    return settings.customColours && account ? accountInk(*account) : blue;
}

QList<Chip> wideChips(const ListItem &item, const MailStore &store)
{
    // A subset of lineTwoChips: the Important, new-sender and label chips are left out.
    QList<Chip> chips;
    if (item.message.needsReply)
        chips.append({u"Needs Reply"_qs, u"mail-reply-01"_qs, {}, needsReplyBlue, {}});
    if (store.settings().showLabelsInList) {
        if (const std::optional<Chip> chip = topicChip(item.message, store))
            chips.append(*chip);
    }
    return chips;
}

QList<Chip> lineTwoChips(const ListItem &item, const MailStore &store)
{
    const MessageSummary &message = item.message;
    const AppSettings &settings = store.settings();
    QList<Chip> chips;
    if (message.needsReply)
        chips.append({u"Needs Reply"_qs, u"mail-reply-01"_qs, {}, needsReplyBlue, {}});
    const Account *account = store.account(message.accountID);
    // Important shows only for Gmail accounts, and New sender only in the inbox and only when the
    // setting asks about new senders.
    if (message.important && account && account->provider == ProviderKind::gmail)
        chips.append({u"Important"_qs, {}, {}, {}, {}});
    if (message.isNewSender && settings.askAboutNewSenders && store.role(message) == FolderRole::inbox)
        chips.append({u"New sender"_qs, {}, {}, newSenderAmber, {}});
    if (!settings.showLabelsInList)
        return chips;
    if (const std::optional<Chip> chip = topicChip(message, store))
        chips.append(*chip);
    // At most labelChipLimit label ids are looked at. An id the store does not know is skipped
    // without another taking its place, so fewer chips can show; only the first Gmail label is
    // added after them.
    for (const QString &id : message.labelIDs.mid(0, labelChipLimit)) {
        if (const MailLabel *label = store.label(id))
            chips.append({label->name, {}, {}, rgb(label->colorHex), {}});
    }
    if (!message.gmailLabels.isEmpty())
        chips.append({message.gmailLabels.first(), {}, {}, gmailLabelSlate, {}});
    return chips;
}

std::optional<AccountTag> accountTag(const MessageSummary &message, const MailStore &store)
{
    if (!store.settings().showAccountInList)
        return std::nullopt;
    const Account *account = store.account(message.accountID);
    if (!account)
        return std::nullopt;
    // The same ink colours both the tag and its glyph.
    const QColor ink = accountInk(*account);
    return AccountTag{shortName(*account, store.accounts()), ink, accountTooltip(title(account->provider), *account),
                      account->provider, ink};
}

QString background(const ListItem &item, bool selected, UnreadStyle style)
{
    // Selection wins over unread, and the dot style never gets the unread fill.
    if (selected)
        return u"selection"_qs;
    if (item.unreadInThread && style != UnreadStyle::dot)
        return u"unread"_qs;
    return {};
}

Bar standardBar(const ListItem &item, const MailStore &store)
{
    const Account *account = store.account(item.message.accountID);
    // Example: with one account, an unread thread under the highlight-bar style gives a shown,
    // emphasised bar that is not wide, coloured by barColor. With several accounts the bar always
    // shows, wide, in the account's ink. An unknown account gives none.
    const bool emphasised = item.unreadInThread && store.settings().unreadStyle == UnreadStyle::highlightBar;
    const bool several = store.accounts().size() > 1;
    if (!account || (!several && !emphasised))
        return {};
    return Bar{true, several, emphasised, several ? accountInk(*account) : barColor(store.settings(), account),
               accountTooltip(shortName(*account, store.accounts()), *account)};
}

} // namespace MessageRowText
