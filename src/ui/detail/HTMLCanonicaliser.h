#pragma once

#include <QString>
#include <QStringView>

// Mail HTML parsed as a browser parses it (HTML5 tree construction, libgumbo) and written back in one
// canonical form: every attribute double-quoted and separated, "<" and ">" escaped in text and values,
// comments, scripts, templates and fallback content dropped, style text unable to hold a tag, object,
// applet, embed, frame, frameset, iframe and portal elements and SVG animations dropped with their
// content, and a link element kept only as a plain stylesheet. A regular-expression filter then reads
// tags exactly where a browser does.
namespace HTMLCanonicaliser {

QString canonicalise(QStringView html);

} // namespace HTMLCanonicaliser
