#pragma once

#include <QUrl>

// Which links clicked in a mail are opened, and how.
namespace ReaderLinkPolicy {

enum class Decision {
    open, // web and mail links: straight to the browser or the composer
    ask, // another application's scheme: the user confirms the full address first
    never, // local files, scripts, inline documents, the reader's own schemes, file-sharing protocols
};

Decision decide(const QUrl &url);

// True unless `decide` says never: web links and other applications' own schemes open.
bool opensOutside(const QUrl &url);

} // namespace ReaderLinkPolicy
