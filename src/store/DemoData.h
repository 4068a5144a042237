#pragma once

#include "Account.h"
#include "AvatarTone.h"
#include "Folder.h"
#include "MailLabel.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "Signature.h"
#include "SmartFolder.h"
#include "Workspace.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// The built-in sample mailbox: four accounts of one invented person, their folders, 49 messages with
// bodies, two smart folders and the avatar tones of the sample senders. Every name and address is
// made up; every domain ends in ".example". Everything but the tone table is built fresh on each call.
namespace DemoData {

// "Noor Bellamy": the sender name of every sample account.
QString userName();
QList<Account> accounts();
QList<Folder> folders();
// One pair per seed, in seed order; every date is computed from `now` (seconds since 1970).
QList<std::pair<MessageSummary, MessageBody>> messages(double now);
QList<SmartFolder> smartFolders();
// Lower-cased sender address -> tone; built once.
const QHash<QString, AvatarTone> &tones();

// The defaults the installation puts into empty lists.
QList<MailLabel> labels();
QList<Workspace> workspaces();
QList<QString> vips();
// "sig-default", "Default", "Best," and the sample user's name.
Signature sampleSignature();

} // namespace DemoData
