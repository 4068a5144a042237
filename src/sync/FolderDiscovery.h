#pragma once

#include "Folder.h"
#include "FolderRole.h"
#include "IMAPClient.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The server's mailbox list turned into an account's folder list with roles. Pure: the engine does
// the listing and writes the result into the store.
namespace FolderDiscovery {

// The role named by the first special-use flag present (RFC 6154; flags lower-cased), or none.
std::optional<FolderRole> roleFromFlags(const QSet<QString> &flags);
// A guess from the display name's last "/" piece in several languages; `other` when nothing fits.
FolderRole roleFromName(const QString &name);
// Gmail labels worth showing, in input order.
QStringList visibleGmailLabels(const QStringList &labels);

// One selectable folder per listed mailbox, each role given to one mailbox only (inbox excepted),
// role folders first; counters carried over from `previous` by raw path.
QList<Folder> folders(const QList<IMAPClient::ListedFolder> &listed, const QList<Folder> &previous,
                      const QString &accountID, bool gmail);

} // namespace FolderDiscovery
