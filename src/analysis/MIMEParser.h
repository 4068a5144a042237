#pragma once

#include "MIMEPart.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <limits>
#include <utility>

// Splits message bytes into headers, bodies and the parts of multipart bodies (RFC 2046 section 5.1).
// The results of splitHeaders and split are views into the bytes given and live as long as they do; the
// tree that parse builds shares the message's buffer, so a message made with QByteArray::fromRawData must
// outlive it.
namespace MIMEParser {

// Parts nested deeper than this inside one message stay leaves; the root has depth 0.
inline constexpr int maxDepth = 12;

// A chain of message/rfc822 parts restarts the per-message depth at every level, so a crafted message
// could nest without end. Real mail forwards a message inside a message a handful of times; 64 levels
// also keeps the recursion of building and walking the tree far from the stack's limit.
inline constexpr int maxTotalDepth = 64;

// Parts made for one message, nested messages included. Each part costs a node, a header block and a
// slice (a few hundred bytes), and a message of nothing but delimiter lines would otherwise make one per
// line. Digests and mailing-list archives stay far below 5,000 parts; past the budget the rest of the
// multipart being split stays one leaf, and multiparts further on get no children.
inline constexpr qsizetype maxParts = 5000;

// Header bytes and body bytes, cut at the first blank line, or where a line that is neither a field nor
// a continuation begins the body.
std::pair<QByteArrayView, QByteArrayView> splitHeaders(QByteArrayView bytes);

// The body parts between "--boundary" lines; preamble and epilogue are dropped. At most `partLimit` parts:
// the last one then runs on to the closing line.
QList<QByteArrayView> split(QByteArrayView data, QStringView boundary,
                            qsizetype partLimit = std::numeric_limits<qsizetype>::max());

// Fills `part.children` (multipart parts, or the root of a nested message) and theirs, down to the limits.
void parseChildren(MIMEPart &part, int depth);

// The root part of a whole message with its tree.
MIMEPart parse(const QByteArray &message);

} // namespace MIMEParser
