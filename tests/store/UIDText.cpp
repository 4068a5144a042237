/*
 * Renders a UID map as "path:uid,uid" entries, with "@validity" when asked, so tests can compare
 * maps as text.
 */
#include "UIDText.h"

#include <QStringList>

QString uidText(const AccountEngine::UIDMap &uids, bool withValidity)
{
    QStringList folders;
    for (auto entry = uids.cbegin(); entry != uids.cend(); ++entry) {
        QStringList each;
        for (quint32 uid : entry->uids)
            each.append(QString::number(uid));
        QString folder = entry.key() + u":"_qs + each.join(u","_qs);
        if (withValidity)
            folder += u"@"_qs + QString::number(entry->uidValidity);
        folders.append(folder);
    }
    // Sorting the entries makes the text independent of the map's order.
    folders.sort();
    return folders.join(u" "_qs);
}
