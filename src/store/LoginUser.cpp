/*
 * Looks up the password entry of the real user id and decodes it as local 8-bit text.
 */
#include "LoginUser.h"

#include <pwd.h>
#include <unistd.h>

QString LoginUser::fullName()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry)
        return {};
    // GECOS: "full name,room,work phone,home phone,other".
    const QString gecos = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
    // For example "J Smith,Room 4,," gives "J Smith".
    const QString name = gecos.section(u',', 0, 0).trimmed();
    if (!name.isEmpty())
        return name;
    return QString::fromLocal8Bit(entry->pw_name ? entry->pw_name : "");
}
