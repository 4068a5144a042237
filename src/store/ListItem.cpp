/*
 * Folds every field of the row into the seed in turn, hashing the participant count before the
 * addresses, matching the defaulted equality.
 */
#include "ListItem.h"

size_t qHash(const ListItem &item, size_t seed)
{
    seed = qHash(item.message, seed);
    seed = qHash(item.count, seed);
    seed = qHash(item.unreadInThread, seed);
    seed = qHash(item.participants.size(), seed);
    for (const MailAddress &address : item.participants)
        seed = qHash(address, seed);
    return qHash(item.lastFromMe, seed);
}
