#pragma once

#include "MessageSummary.h"
#include "ReaderPageInput.h"

#include <QList>
#include <QString>

// Small conversations and a page input with plain stand-ins for the interface kit's pieces.
namespace ReaderPageFixture {

ReaderPageInput input();
MessageSummary message(int n, bool seen = true);
MessageBody htmlBody(const QString &html);
MessageBody textBody(const QString &text);
// The srcdoc documents of the page's mail frames, attribute escaping undone.
QStringList frameDocuments(const QString &page);
// Every attribute of the page (outside the frames) whose name begins with "on", as name=value pairs.
QStringList handlerAttributes(const QString &html);

} // namespace ReaderPageFixture
