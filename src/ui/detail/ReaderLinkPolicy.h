#pragma once

#include <QUrl>

// Which links clicked in a mail are handed to the system to open.
namespace ReaderLinkPolicy {

// True for a URL with a scheme other than local files, scripts, inline documents, system settings,
// help and file-sharing protocols: web links and other applications' own schemes open.
bool opensOutside(const QUrl &url);

} // namespace ReaderLinkPolicy
