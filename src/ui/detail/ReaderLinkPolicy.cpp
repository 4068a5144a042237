#include "ReaderLinkPolicy.h"

#include <array>

namespace ReaderLinkPolicy {

bool opensOutside(const QUrl &url)
{
    static const std::array<QStringView, 14> refused{u"file", u"javascript", u"vbscript", u"data", u"blob",
                                                     u"about", u"applescript", u"x-apple.systempreferences",
                                                     u"help", u"ftp", u"smb", u"afp", u"nfs", u"vnc"};
    const QString scheme = url.scheme().toLower();
    return !scheme.isEmpty() && std::find(refused.begin(), refused.end(), scheme) == refused.end();
}

} // namespace ReaderLinkPolicy
