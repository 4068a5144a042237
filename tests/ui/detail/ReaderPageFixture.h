#pragma once

#include "MessageSummary.h"
#include "ReaderPageInput.h"

#include <QList>
#include <QString>

#include <gumbo.h>

#include <functional>

// Small conversations and a page input with plain stand-ins for the interface kit's pieces.
namespace ReaderPageFixture {

ReaderPageInput input();
MessageSummary message(int n, bool seen = true);
MessageBody htmlBody(const QString &html);
MessageBody textBody(const QString &text);
// Calls `visit` with every element of `html` as an HTML5 parser builds it.
void eachElement(const QString &html, const std::function<void(const GumboElement &)> &visit);
// The srcdoc documents of the page's mail frames, attribute escaping undone.
QStringList frameDocuments(const QString &page);
// Every attribute of the page (outside the frames) whose name begins with "on", as name=value pairs.
QStringList handlerAttributes(const QString &html);

} // namespace ReaderPageFixture
