#include "DeepTest.h"

#include "AccountNames.h"
#include "EnumCases.h"
#include "MailStore.h"

#include <QSet>

namespace {

// Tile colours: one of the nine tints by colour index; a negative index shows the first.
qint64 tileColour(const Account &account)
{
    const qint64 remainder = account.colorIndex % 9;
    return remainder < 0 ? 0 : remainder;
}

QString printed(const MailboxSelection &selection)
{
    QString text = rawValue(selection.kind());
    if (!selection.id().isEmpty())
        text += u"("_qs + selection.id() + (selection.rawPath().isEmpty() ? QString() : u", "_qs + selection.rawPath())
            + u")"_qs;
    return text;
}

} // namespace

// A sample account removed while it is picked on the rail and its inbox is shown leaves nothing
// behind, and the accounts that stay keep tiles that tell them apart.
void DeepTest::accounts(MailStore &store)
{
    header(u"\nAccounts"_qs);

    QList<Account> samples;
    for (const Account &account : store.accounts()) {
        if (account.isDemo)
            samples.append(account);
    }
    if (samples.size() < 3)
        return;
    const QString removed = samples[2].id;
    store.focusAccount(removed);
    store.setSelection(MailboxSelection::accountInbox(removed));
    store.removeAccount(removed);

    const bool mailGone = std::none_of(store.messages().cbegin(), store.messages().cend(),
                                       [&](const MessageSummary &message) { return message.accountID == removed; });
    check(u"A removed account's mail leaves every list"_qs, mailGone);
    check(u"A removed account is no longer picked on the rail"_qs, !store.membership().focusedAccount());
    check(u"The list doesn't stay on a removed account's inbox"_qs,
          store.selection() != MailboxSelection::accountInbox(removed), [&] { return printed(store.selection()); });
    const MessageSummary *open = store.focused();
    check(u"Nothing from it stays open in the reader"_qs, !open || open->accountID != removed);

    const QList<Account> shown = store.sidebarAccounts();
    QSet<QString> initials;
    QSet<qint64> colours;
    for (const Account &account : shown) {
        initials.insert(tileInitials(account, shown));
        colours.insert(tileColour(account));
    }
    check(u"Every account's tile letters differ"_qs, initials.size() == shown.size());
    check(u"Every account has its own colour"_qs, colours.size() == shown.size());
}
