/*
 * Builds slices that hold a shared QByteArray together with an offset and length into it. Bytes
 * are copied only when a partial slice is turned into an array of its own.
 */
#include "ByteSlice.h"

ByteSlice::ByteSlice(QByteArray bytes)
    : m_owner(std::move(bytes))
    , m_size(m_owner.size())
{
}

ByteSlice::ByteSlice(const QByteArray &owner, QByteArrayView range)
{
    // An empty slice keeps no buffer alive.
    if (range.isEmpty())
        return;
    Q_ASSERT(range.data() >= owner.constData() && range.data() + range.size() <= owner.constData() + owner.size());
    m_owner = owner;
    m_offset = range.data() - owner.constData();
    m_size = range.size();
}

QByteArray ByteSlice::toByteArray() const
{
    if (m_offset == 0 && m_size == m_owner.size())
        return m_owner;
    return view().toByteArray();
}
