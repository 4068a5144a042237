#pragma once

#include "MIMEPart.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <utility>

// Splits message bytes into headers, bodies and the parts of multipart bodies (RFC 2046 section 5.1).
// The results of splitHeaders and split are views into the bytes given and live as long as they do.
namespace MIMEParser {

// Parts nested deeper than this inside one message stay leaves; the root has depth 0.
inline constexpr int maxDepth = 12;

// A chain of message/rfc822 parts restarts the per-message depth at every level, so a crafted message
// could nest without end. Real mail forwards a message inside a message a handful of times; 64 levels
// also keeps the recursion of building and walking the tree far from the stack's limit.
inline constexpr int maxTotalDepth = 64;

// Header bytes and body bytes, cut at the first blank line (LF LF or LF CR LF).
std::pair<QByteArrayView, QByteArrayView> splitHeaders(QByteArrayView bytes);

// The body parts between "--boundary" lines; preamble and epilogue are dropped.
QList<QByteArrayView> split(QByteArrayView data, QStringView boundary);

// Fills `part.children` (multipart parts, or the root of a nested message) and theirs, down to the limits.
void parseChildren(MIMEPart &part, int depth, int totalDepth = 0);

// The root part of a whole message with its tree.
MIMEPart parse(const QByteArray &message);

} // namespace MIMEParser
