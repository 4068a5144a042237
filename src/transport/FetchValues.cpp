/*
 * Lookups scan from the newest item backwards, so a repeated name yields its last value.
 */
#include "FetchValues.h"

const IMAPValue *FetchValues::find(QStringView name) const
{
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        if (it->first == name)
            return &it->second;
    }
    return nullptr;
}

IMAPValue FetchValues::value(QStringView name) const
{
    const IMAPValue *found = find(name);
    return found ? *found : IMAPValue();
}
