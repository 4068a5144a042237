#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Remote pictures in mail HTML and which of them are tracking pixels: invisible one-pixel pictures and
// pictures served from tracking hosts. A count for the user; the reader's request blocking is the guard.
namespace TrackerCounter {

struct Count {
    int remote = 0;
    int trackers = 0;
    bool operator==(const Count &) const = default;
};

// The remote pictures of `html` (sources beginning "htt") and how many of them are trackers.
Count count(QStringView html);

// `html` without its tracker pictures; everything else, letter case included, stays as it was.
QString strip(QStringView html);

// Substrings that mark a picture host as a tracker, in a fixed order (the reader's rule list follows it).
const QStringList &trackerHosts();

// Whether the host or the path of a URL marks it as a tracker.
bool looksLikeTracker(QStringView url);

} // namespace TrackerCounter
