/*
 * Finds picture tags in mail HTML with one case-insensitive pattern, lower-cases each tag and
 * judges it. `count` tallies remote pictures and trackers, and `strip` rebuilds the HTML without
 * tracker tags. Both rely on `isTracker`, which checks one-pixel or hidden sizing first and only
 * then passes the source URL to `looksLikeTracker`, where host substrings, a tracking first label
 * and tracking path segments are tested in that order.
 */
#include "TrackerCounter.h"

#include "Regex.h"
#include "UnicodeText.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

namespace {

const QSet<QString> &trackerSubdomains()
{
    // Compared only with the first label of a host of three or more labels, so "t.example.com"
    // counts while "t.co" does not.
    static const QSet<QString> set{u"track"_qs, u"tracking"_qs, u"trk"_qs,       u"open"_qs,  u"opens"_qs,
                                   u"click"_qs, u"clicks"_qs,   u"pixel"_qs,     u"beacon"_qs, u"analytics"_qs,
                                   u"t"_qs,     u"o"_qs,        u"e"_qs};
    return set;
}

const QSet<QString> &trackerPathParts()
{
    // Whole path segments only: "/o.gif" counts, "/logo.gif" does not.
    static const QSet<QString> set{u"open"_qs,  u"opens"_qs,  u"track"_qs,    u"tracking"_qs,
                                   u"trk"_qs,   u"pixel"_qs,  u"beacon"_qs,   u"o.gif"_qs,
                                   u"open.gif"_qs, u"t.gif"_qs, u"wf"_qs,     u"analytics"_qs};
    return set;
}

const Regex &imageTag()
{
    // "\b" after "img" keeps "<image" and "<imgx" from matching; the match runs to the next '>'.
    static const Regex regex(uR"(<img\b[^>]*>)"_qs, Regex::CaseInsensitive);
    return regex;
}

// Only sources that begin "htt" right after "src=" count: relative, data: and cid: pictures load nothing.
bool isRemote(QStringView loweredTag)
{
    return loweredTag.contains(u"src=\"htt"_qs) || loweredTag.contains(u"src='htt"_qs)
        || loweredTag.contains(u"src=htt"_qs);
}

QString src(QStringView loweredTag)
{
    static const Regex regex(uR"(src\s*=\s*["']?([^"'\s>]+))"_qs);
    const std::optional<Regex::Match> match = regex.match(loweredTag);
    return match ? match->captured(1) : QString();
}

bool isTracker(QStringView loweredTag)
{
    // A width or height of 0 or 1, with optional px, as an attribute; the lookbehind rejects
    // "max-width", and the lookahead rejects "10" or "1.5".
    static const Regex pixelAttribute(uR"((?<![\w-])(width|height)\s*=\s*["']?[01](px)?(?![\d.]))"_qs);
    // The same in inline style, where ';', a quote or the end of the text must follow the value.
    static const Regex pixelStyle(uR"((?<![\w-])(width|height)\s*:\s*[01](px)?\s*(;|"|'|$))"_qs);
    static const Regex hidden(uR"(display\s*:\s*none|visibility\s*:\s*hidden)"_qs);
    if (!isRemote(loweredTag))
        return false;
    // The expressions only run on tags that carry the words they look for; most pictures carry neither.
    const bool sized = loweredTag.contains(u"width"_qs) || loweredTag.contains(u"height"_qs);
    if (sized && (pixelAttribute.contains(loweredTag) || pixelStyle.contains(loweredTag)))
        return true;
    const bool styled = loweredTag.contains(u"display"_qs) || loweredTag.contains(u"visibility"_qs);
    if (styled && hidden.contains(loweredTag))
        return true;
    // Only a remote picture with normal size and visibility reaches the URL test.
    return TrackerCounter::looksLikeTracker(src(loweredTag));
}

} // namespace

namespace TrackerCounter {

// Substrings of a picture host. The three full names: Mailchimp's list-management domain, Customer.io's
// domain and Mailjet's tracking domain (on .lu).
const QStringList &trackerHosts()
{
    static const QStringList list{
        u"list-manage.com"_qs, u"mailchimp"_qs,   u"sendgrid"_qs,   u"mandrill"_qs,    u"mailgun"_qs,
        u"sparkpost"_qs,       u"hubspot"_qs,     u"hs-analytics"_qs, u"mixpanel"_qs,  u"customer.io"_qs,
        u"mktdns"_qs,          u"exacttarget"_qs, u"pardot"_qs,     u"klaviyo"_qs,     u"braze"_qs,
        u"intercom"_qs,        u"convertkit"_qs,  u"mailerlite"_qs, u"mailjet"_qs,     u"constantcontact"_qs,
        u"cmail"_qs,           u"createsend"_qs,  u"postmarkapp"_qs, u"mjt.lu"_qs};
    return list;
}

bool looksLikeTracker(QStringView url)
{
    const QUrl parsed(url.toString());
    // Relative or unparsable URLs have no host and never count.
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString host = UnicodeText::lowercased(parsed.host());
    for (const QString &entry : trackerHosts()) {
        // Substring test, so an entry matches anywhere in the host: "sendgrid" matches
        // "u1.sendgrid.net".
        if (host.contains(entry))
            return true;
    }
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.size() >= 3 && trackerSubdomains().contains(labels.first()))
        return true;
    const QStringList segments = UnicodeText::lowercased(parsed.path()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        if (trackerPathParts().contains(segment))
            return true;
    }
    return false;
}

Count count(QStringView html)
{
    Count result;
    // If the pattern fails to compile, the result is zero counts.
    if (!imageTag().isValid())
        return result;
    for (const Regex::Match &match : imageTag().matchAll(html)) {
        const QString tag = UnicodeText::lowercased(match.captured());
        // Pictures that load nothing are neither counted nor tested.
        if (!isRemote(tag))
            continue;
        ++result.remote;
        if (isTracker(tag))
            ++result.trackers;
    }
    return result;
}

QString strip(QStringView html)
{
    // If the pattern fails to compile, the HTML comes back unchanged.
    if (!imageTag().isValid())
        return html.toString();
    QString result;
    result.reserve(html.size());
    qsizetype copied = 0;
    for (const Regex::Match &match : imageTag().matchAll(html)) {
        // Text between tags is copied from the original; only the tracker test sees a lower-cased
        // copy, so letter case survives.
        result += html.sliced(copied, match.start() - copied);
        const QStringView tag = html.sliced(match.start(), match.length());
        if (!isTracker(UnicodeText::lowercased(tag)))
            result += tag;
        // `copied` ends each pass at the end of the last match, so the tail after the final tag is
        // appended exactly once after the loop.
        copied = match.end();
    }
    result += html.sliced(copied);
    return result;
}

} // namespace TrackerCounter
