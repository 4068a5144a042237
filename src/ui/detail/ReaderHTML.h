#pragma once

#include <QString>
#include <QStringView>

// A textual filter that makes received mail HTML fit for the reader's mail frames: it removes elements
// that load or run foreign content, turns forms into plain blocks, and rewrites every opening tag so that
// no event handler, inline frame document or form target survives and no attribute value can start a
// script. Closing tags, comments and text pass unchanged. It does not count on the frame's sandbox.
// The markup is canonicalised with an HTML5 parser first (HTMLCanonicaliser), so that the expressions
// here never see markup a browser would read differently ("&#106avascript:" is "javascript:" to a
// browser); the entry point does both, so no caller can filter markup that was not canonicalised.
namespace ReaderHTML {

// Received markup, canonicalised, then filtered.
QString sanitize(QStringView html);

// One opening tag, rebuilt attribute by attribute.
QString cleanTag(QStringView tag);
// Whether an attribute value, as written in the tag (quotes included), may not stay on the attribute
// `name` (lower-case).
bool isDangerous(QStringView value, QStringView name);
// Whether a value may not stay where an element shows a picture as an image (<img> "src", SVG <image>
// "href"): there a picture of any type, a vector one included, stays, as it runs no script there.
bool isDangerousPicture(QStringView value);
// The named references that can hide a script address, and numeric references; invalid numeric
// references are removed so that they cannot split a forbidden word.
QString decodeEntities(QStringView text);
// CSS hexadecimal escapes become their characters; every other backslash goes.
QString decodeCSSEscapes(QStringView text);

} // namespace ReaderHTML
