#pragma once

#include "AppSettings.h"
#include "MessageSummary.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The two content rule lists that keep remote content out of the reader, as content-blocker JSON (an
// array of {"trigger":{"url-filter":…},"action":{"type":"block"}}), and the check that applies a list
// to one load. The request interceptor reads the same JSON, so the rules have one source.
namespace ReaderRules {

enum class Kind {
    all, // every http(s) and ws(s) load
    trackers, // tracker hosts and every WebSocket
};

QString identifier(Kind kind);
// Without white space.
QString json(Kind kind);

// Whether a rule of the list matches `url`. The patterns are compiled once per process, on first use.
bool blocks(Kind kind, QStringView url);
// Compiles both lists now, so the first request the reader filters does not pay for it.
void prepare();

// The list the picture setting asks for; none for load-all. Asking first blocks everything until the
// user allows one message of the thread (by id, or its sender for good), then only trackers.
std::optional<Kind> wanted(const AppSettings &settings, const QList<MessageSummary> &thread,
                           const QSet<QString> &allowImages);

} // namespace ReaderRules
