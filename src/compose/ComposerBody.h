#pragma once

#include "Signature.h"

#include <QTextCursor>
#include <QTextDocument>

#include <optional>

// The signature block of a composer body: the run of text whose character format carries
// `RichText::FCSignature`, recognised by that mark alone.
namespace ComposerBody {

// Inserts a copy of `piece` at the cursor, formats included, and leaves the cursor after it.
void insertDocument(QTextCursor &cursor, const QTextDocument &piece);
// Inserts the signature's block, marked and in the secondary text colour, at the cursor.
void insertSignature(QTextCursor &cursor, const Signature &signature, double composeFontSize);
// Deletes every marked run, the last first.
void removeSignatures(QTextDocument &document);
bool hasSignature(const QTextDocument &document);
// Where the first marked run starts; none without a signature.
std::optional<int> signatureStart(const QTextDocument &document);
// The user's own text: every unmarked run in order, text typed after the signature included.
QString userText(const QTextDocument &document);

} // namespace ComposerBody
