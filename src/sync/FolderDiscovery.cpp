/*
 * Gives each listed mailbox a role, first from its special-use flags and otherwise from a guess at
 * its name, and builds one Folder per selectable mailbox. Flagged mailboxes go first, so they
 * claim roles before guessed ones. A role claimed twice turns the later mailbox into `other`.
 * Counters come from the previous list by raw path, and the result puts role folders first, each
 * group ordered by folded path.
 */
#include "FolderDiscovery.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

namespace FolderDiscovery {

namespace {

struct NamedRole {
    FolderRole role;
    QStringList names;
};

// Localised names of the standard folders, lower case, as servers without SPECIAL-USE create them.
const QList<NamedRole> &namedRoles()
{
    // Entries go through folded() when compared, so case and accent composition here do not
    // matter.
    static const QList<NamedRole> table{
        {FolderRole::sent,
         {u"sent"_qs, u"sent items"_qs, u"sent messages"_qs, u"sent mail"_qs, u"gesendet"_qs, u"envoyés"_qs,
          u"enviados"_qs, u"inviata"_qs, u"posta inviata"_qs, u"verzonden"_qs, u"wysłane"_qs, u"odeslaná"_qs,
          u"отправленные"_qs}},
        {FolderRole::drafts,
         {u"drafts"_qs, u"draft"_qs, u"entwürfe"_qs, u"brouillons"_qs, u"borradores"_qs, u"bozze"_qs,
          u"concepten"_qs, u"kopie robocze"_qs, u"koncepty"_qs, u"черновики"_qs}},
        {FolderRole::trash,
         {u"trash"_qs, u"deleted items"_qs, u"deleted messages"_qs, u"deleted"_qs, u"bin"_qs, u"papierkorb"_qs,
          u"corbeille"_qs, u"papelera"_qs, u"cestino"_qs, u"prullenbak"_qs, u"kosz"_qs, u"koš"_qs, u"корзина"_qs}},
        {FolderRole::spam,
         {u"junk"_qs, u"spam"_qs, u"junk e-mail"_qs, u"junk email"_qs, u"bulk mail"_qs, u"bulk"_qs,
          u"spam-verdacht"_qs, u"indésirables"_qs, u"correo no deseado"_qs, u"posta indesiderata"_qs,
          u"ongewenst"_qs, u"nevyžádaná pošta"_qs, u"спам"_qs}},
        {FolderRole::archive,
         {u"archive"_qs, u"archives"_qs, u"all mail"_qs, u"archiv"_qs, u"archivo"_qs, u"archivio"_qs,
          u"archief"_qs, u"archiwum"_qs, u"архив"_qs}},
    };
    return table;
}

QString folded(const QString &text)
{
    // Names compare as Unicode text: a decomposed accent matches a precomposed one.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<FolderRole> roleFromFlags(const QSet<QString> &flags)
{
    // Order decides when several flags are present: a mailbox with both \all and \archive gets
    // archive, and one with \inbox gets inbox whatever else it has. The names are lower case, so
    // the flags must be too.
    static const std::array<std::pair<QStringList, FolderRole>, 8> order{{
        {{u"\\inbox"_qs}, FolderRole::inbox},
        {{u"\\sent"_qs}, FolderRole::sent},
        {{u"\\drafts"_qs}, FolderRole::drafts},
        {{u"\\trash"_qs}, FolderRole::trash},
        {{u"\\junk"_qs, u"\\spam"_qs}, FolderRole::spam},
        {{u"\\archive"_qs}, FolderRole::archive},
        {{u"\\all"_qs, u"\\allmail"_qs}, FolderRole::all},
        {{u"\\flagged"_qs, u"\\starred"_qs}, FolderRole::flagged},
    }};
    for (const auto &[names, role] : order)
        for (const QString &name : names)
            if (flags.contains(name))
                return role;
    return std::nullopt;
}

FolderRole roleFromName(const QString &name)
{
    const QString lower = folded(name);
    // Only the whole name INBOX, in any case, is the inbox; "INBOX/Sent" falls through to its last
    // piece.
    if (lower == u"inbox")
        return FolderRole::inbox;
    // Split at "/" whatever the server's delimiter: "INBOX.Sent" is not a Sent folder by name.
    const QStringList pieces = lower.split(u'/', Qt::SkipEmptyParts);
    // "Archive/Sent Items" is judged by "sent items" and becomes sent; a name made only of slashes
    // is compared whole.
    const QString last = pieces.isEmpty() ? lower : pieces.last();
    for (const NamedRole &entry : namedRoles())
        for (const QString &candidate : entry.names)
            if (folded(candidate) == last)
                return entry.role;
    return FolderRole::other;
}

QStringList visibleGmailLabels(const QStringList &labels)
{
    QStringList kept;
    for (const QString &label : labels) {
        // System labels, anything under [Gmail] and the exact INBOX label are dropped; Important
        // and Starred are dropped in any case.
        if (label.startsWith(u'\\') || label.startsWith(u"[Gmail]") || label == u"INBOX")
            continue;
        const QString lower = label.toLower();
        if (lower == u"important" || lower == u"starred")
            continue;
        kept.append(label);
    }
    return kept;
}

QList<Folder> folders(const QList<IMAPClient::ListedFolder> &listed, const QList<Folder> &previous,
                      const QString &accountID, bool gmail)
{
    QHash<QString, const Folder *> before;
    // When previous holds one raw path twice, the first wins.
    for (const Folder &folder : previous)
        if (!before.contains(folder.rawPath))
            before.insert(folder.rawPath, &folder);

    // Mailboxes with special-use flags claim roles before those whose role is only guessed.
    QList<const IMAPClient::ListedFolder *> order;
    for (const auto &entry : listed)
        order.append(&entry);
    // Stable, so the listed order holds within each group; roleFromFlags is recomputed on every
    // comparison.
    std::stable_sort(order.begin(), order.end(), [](const auto *a, const auto *b) {
        return roleFromFlags(a->flags).has_value() && !roleFromFlags(b->flags).has_value();
    });

    QSet<FolderRole> claimed;
    QList<Folder> result;
    for (const IMAPClient::ListedFolder *entry : order) {
        if (entry->flags.contains(u"\\noselect"_qs) || entry->flags.contains(u"\\nonexistent"_qs))
            continue;
        // The name is guessed even when a flag decides, since value_or's argument is evaluated
        // before the call.
        FolderRole role = roleFromFlags(entry->flags).value_or(roleFromName(entry->name));
        // A \flagged view holds no role of its own and \all counts as archive, so an All Mail flag
        // and an Archive name compete for the same role.
        if (role == FolderRole::flagged)
            role = FolderRole::other;
        if (role == FolderRole::all)
            role = FolderRole::archive;
        // Gmail's Important and Starred are views of mail kept elsewhere.
        if (gmail
            && (entry->flags.contains(u"\\important"_qs) || entry->name.endsWith(u"/Important")
                || entry->flags.contains(u"\\flagged"_qs)))
            continue;
        // Skipped views have claimed nothing by now. Inbox and other may repeat, while a second
        // sent, say a guessed "Sent Items" after a flagged "Sent", becomes other.
        if (role != FolderRole::inbox && role != FolderRole::other) {
            if (claimed.contains(role))
                role = FolderRole::other;
            else
                claimed.insert(role);
        }
        Folder folder;
        folder.accountID = accountID;
        folder.rawPath = entry->raw;
        folder.path = entry->name;
        folder.delimiter = entry->delimiter;
        folder.role = role;
        // Always true, since \noselect and \nonexistent mailboxes were skipped above.
        folder.selectable = true;
        // A mailbox new to the list keeps Folder's default counters.
        if (const Folder *old = before.value(entry->raw)) {
            folder.unread = old->unread;
            folder.total = old->total;
            folder.uidValidity = old->uidValidity;
            folder.uidNext = old->uidNext;
            folder.modSeq = old->modSeq;
        }
        result.append(folder);
    }

    // Role folders come before the others, but among role folders the order is by folded path too,
    // so the inbox is not necessarily first.
    std::stable_sort(result.begin(), result.end(), [](const Folder &a, const Folder &b) {
        const bool aRole = a.role != FolderRole::other, bRole = b.role != FolderRole::other;
        if (aRole != bRole)
            return aRole;
        return folded(a.path) < folded(b.path);
    });
    return result;
}

} // namespace FolderDiscovery
