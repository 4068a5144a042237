/*
 * Hands out messages newest first, one at a time. The constructor heapifies all entries in linear
 * time. Each next call pops one in logarithmic time and parks it behind m_end, which shrinks
 * toward the start until next returns null.
 */
#include "NewestFirst.h"

#include <algorithm>

NewestFirst::NewestFirst(const QList<const MessageSummary *> &messages)
{
    m_heap.reserve(messages.size());
    for (const MessageSummary *message : messages)
        m_heap.append({message->date, message});
    std::make_heap(m_heap.begin(), m_heap.end(), older);
    m_end = m_heap.end();
}

const MessageSummary *NewestFirst::next()
{
    if (m_end == m_heap.begin())
        return nullptr;
    std::pop_heap(m_heap.begin(), m_end, older);
    return (--m_end)->second;
}

bool NewestFirst::older(const Entry &a, const Entry &b)
{
    // Acts as the heap's less-than, so the later date rises to the top. On equal dates the smaller
    // id counts as newer: ids "a" and "b" come out "a" first.
    return a.first != b.first ? a.first < b.first : a.second->id > b.second->id;
}
