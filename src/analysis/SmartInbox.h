#pragma once

#include "HeaderBlock.h"
#include "InboxCategory.h"
#include "MailAddress.h"

#include <QList>
#include <QString>
#include <QStringView>

// The smart-inbox tab of a new message, by fixed rules over its sender, headers, provider labels and first
// text; the first rule that fires decides.
namespace SmartInbox {

InboxCategory classify(const MailAddress &from, QStringView subject, const HeaderBlock &headers, QStringView preview,
                       const QList<QString> &gmailLabels);

// Whether a sender domain belongs to a social network; the top-level label never counts.
bool isSocial(QStringView domain);

} // namespace SmartInbox
