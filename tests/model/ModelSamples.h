#pragma once

#include "AppSettings.h"
#include "Account.h"
#include "ActivityItem.h"
#include "Folder.h"
#include "MailLabel.h"
#include "MailboxSelection.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "Note.h"
#include "OutgoingMessage.h"
#include "Signature.h"
#include "SignInCode.h"
#include "SmartFolder.h"
#include "Template.h"
#include "Workspace.h"

// Sample records shared by the model tests: one with every optional field present and
// awkward text (non-ASCII, quotes, control characters), one with every optional field absent.
namespace ModelSamples {

MailAddress address();
Attachment fullAttachment();
Attachment bareAttachment();
Account fullAccount();
Account bareAccount();
Folder folder();
MessageSummary fullSummary();
MessageSummary bareSummary();
MessageBody fullBody();
MessageBody bareBody();
OutgoingMessage fullOutgoing();
OutgoingMessage bareOutgoing();
ActivityItem activity();
SignInCode signInCode();
MailLabel label();
SmartFolder smartFolder();
Workspace workspace();
Template templateRecord();
Signature signature();
Note note();
AppSettings changedSettings();
QList<MailboxSelection> everySelection();

} // namespace ModelSamples
