/*
 * One function-local table, made on first call and shared by every caller.
 */
#include "AvatarTone.h"

QHash<QString, AvatarTone> &AvatarTones::fixed()
{
    static QHash<QString, AvatarTone> table;
    return table;
}
