/*
 * Builds rows in the order ScriptedPeer replays them: the greeting first, then for each exchange
 * the client's line, its untagged answers and a tagged OK under a fresh tag.
 */
#include "SessionScript.h"

SessionScript::SessionScript(const QString &greeting) : rows{u"S: "_qs + greeting}
{
}

QString SessionScript::next()
{
    return u"P%1"_qs.arg(++tag, 4, 10, QChar(u'0'));
}

void SessionScript::exchange(const QString &command, const QStringList &untagged, bool prefix)
{
    const QString t = next();
    rows.append((prefix ? u"C~ "_qs : u"C: "_qs) + t + u' ' + command);
    for (const QString &line : untagged)
        rows.append(u"S: "_qs + line);
    rows.append(u"S: "_qs + t + u" OK done"_qs);
}
