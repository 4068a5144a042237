#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A range of bytes inside a shared buffer: the buffer (implicitly shared, never written through this
// slice) with an offset and a length. A MIME part's body is a slice of its parent's, so the parts of a
// message share one buffer instead of copying it once per nesting level.
class ByteSlice
{
public:
    ByteSlice() = default;
    // The whole of `bytes`.
    explicit ByteSlice(QByteArray bytes);
    // `range`, which must lie inside `owner`.
    ByteSlice(const QByteArray &owner, QByteArrayView range);

    QByteArrayView view() const { return QByteArrayView(m_owner).sliced(m_offset, m_size); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The bytes as an array of their own; shares the buffer when the slice is all of it.
    QByteArray toByteArray() const;
    // `range` (inside this slice) as a slice of the same buffer.
    ByteSlice sliced(QByteArrayView range) const { return ByteSlice(m_owner, range); }

    friend bool operator==(const ByteSlice &a, const ByteSlice &b) { return a.view() == b.view(); }

private:
    QByteArray m_owner;
    qsizetype m_offset = 0;
    qsizetype m_size = 0;
};
