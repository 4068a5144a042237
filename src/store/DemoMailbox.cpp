/*
 * Holds the sample mailbox's rules as static functions over lists the caller passes in. It takes
 * the sample's contents from DemoData and returns new lists without changing the inputs. An empty
 * optional tells the caller there is nothing to change. hasRealAccount feeds the load and
 * come-back tests, accountIDs gives the set that workspacesWithout strips, and firstFocus finds
 * the opening newsletter by its exact subject.
 */
#include "DemoMailbox.h"

#include "DemoData.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

// The newsletter issue the sample opens on: a long read that shows off the reader.
const QString openingSubject = u"Issue 114: Room to read"_qs;

} // namespace

bool DemoMailbox::hasRealAccount(const QList<Account> &accounts)
{
    return std::any_of(accounts.cbegin(), accounts.cend(), [](const Account &a) { return !a.isDemo; });
}

bool DemoMailbox::showsAtLoad(const QList<Account> &accounts, bool demoMode)
{
    // With no real account this is true in either mode, while comesBack is true only when demoMode
    // is off, so a sample already shown is never brought back twice.
    return demoMode || !hasRealAccount(accounts);
}

bool DemoMailbox::comesBack(const QList<Account> &accounts, bool demoMode)
{
    return !hasRealAccount(accounts) && !demoMode;
}

QSet<QString> DemoMailbox::accountIDs()
{
    QSet<QString> sample;
    for (const Account &account : DemoData::accounts())
        sample.insert(account.id);
    return sample;
}

std::optional<QList<Account>> DemoMailbox::withSampleAccounts(const QList<Account> &accounts)
{
    // Any account flagged as a sample counts, so a second install leaves the list as it is.
    const bool hasSample = std::any_of(accounts.cbegin(), accounts.cend(), [](const Account &a) { return a.isDemo; });
    if (hasSample)
        return std::nullopt;
    return DemoData::accounts() + accounts;
}

QHash<QString, QList<Folder>> DemoMailbox::withSampleFolders(const QHash<QString, QList<Folder>> &folders)
{
    QHash<QString, QList<Folder>> lists;
    // Only accounts that own a sample folder get an entry, and each starts from the folders it
    // already has (empty when its key is missing), so the caller merges these lists rather than
    // replacing the whole table.
    for (const Folder &folder : DemoData::folders()) {
        auto list = lists.find(folder.accountID);
        if (list == lists.end())
            list = lists.insert(folder.accountID, folders.value(folder.accountID));
        list->append(folder);
    }
    return lists;
}

std::optional<QString> DemoMailbox::firstFocus(const MessageTable &messages)
{
    for (const MessageSummary &message : messages) {
        // The first match in the table's iteration order wins, and there is none when the
        // newsletter is not loaded.
        if (message.subject == openingSubject)
            return message.id;
    }
    return std::nullopt;
}

QList<Workspace> DemoMailbox::workspacesWithout(const QList<Workspace> &workspaces, const QSet<QString> &sampleIDs)
{
    QList<Workspace> kept;
    // Taken by value so that removing ids never touches the caller's list.
    for (Workspace workspace : workspaces) {
        workspace.accountIDs.removeIf([&](const QString &id) { return sampleIDs.contains(id); });
        if (!workspace.accountIDs.isEmpty())
            kept.append(std::move(workspace));
    }
    return kept;
}

std::optional<QList<Signature>> DemoMailbox::signedByRealAccount(const QList<Account> &accounts,
                                                                   QList<Signature> signatures)
{
    // Only the first real account in list order signs.
    const auto real = std::find_if(accounts.cbegin(), accounts.cend(), [](const Account &a) { return !a.isDemo; });
    if (real == accounts.cend())
        return std::nullopt;
    const Signature sample = DemoData::sampleSignature();
    const auto found = std::find_if(signatures.begin(), signatures.end(), [&](const Signature &signature) {
        // Matching both id and text leaves a sample signature the user has edited alone.
        return signature.id == sample.id && signature.text == sample.text;
    });
    if (found == signatures.end())
        return std::nullopt;
    const QString name = UnicodeText::trimmedSpaces(real->senderName);
    // A blank or all-space sender name leaves just "Best,", and " Sam " gives "Best,\nSam".
    found->text = name.isEmpty() ? u"Best,"_qs : u"Best,\n"_qs + name;
    return signatures;
}
