#include "ReaderLinkPolicy.h"

#include <algorithm>
#include <array>

namespace ReaderLinkPolicy {

Decision decide(const QUrl &url)
{
    // "wrmail" and "cid" serve the reader's own page and the mail's parts: a link to them would show mail
    // content outside its sandbox.
    static const std::array<QStringView, 16> refused{u"file", u"javascript", u"vbscript", u"data", u"blob",
                                                     u"about", u"applescript", u"x-apple.systempreferences",
                                                     u"help", u"ftp", u"smb", u"afp", u"nfs", u"vnc",
                                                     u"wrmail", u"cid"};
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty() || std::find(refused.begin(), refused.end(), scheme) != refused.end())
        return Decision::never;
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return Decision::open;
    return Decision::ask;
}

bool opensOutside(const QUrl &url)
{
    return decide(url) != Decision::never;
}

} // namespace ReaderLinkPolicy
