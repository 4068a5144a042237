#pragma once

#include <QString>

// The one-line list preview of a message text, shared by synchronisation and the outbox's sent copy.
namespace MessagePreview {

// Quoted history cut, quote lines dropped, white space folded, image placeholders removed, at most
// 240 characters.
QString of(const QString &text);

} // namespace MessagePreview
