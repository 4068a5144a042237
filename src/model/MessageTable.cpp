#include "MessageTable.h"

#include <bit>

namespace {

static_assert((MessageTable::bucketCount & (MessageTable::bucketCount - 1)) == 0, "a power of two");
// Each bucket's own hash places entries by the low bits of a hash of the same keys: the bucket is chosen by
// the high bits of a hash with a seed of its own, so the keys of one bucket still spread within it.
constexpr size_t bucketSeed = size_t(0x9e3779b97f4a7c15ULL);
constexpr int bucketBits = std::countr_zero(size_t(MessageTable::bucketCount));

} // namespace

MessageTable::MessageTable(std::initializer_list<std::pair<QString, MessageSummary>> entries)
{
    for (const auto &[id, message] : entries)
        insert(id, message);
}

qsizetype MessageTable::bucketOf(const QString &id)
{
    return qsizetype(qHash(id, bucketSeed) >> (sizeof(size_t) * 8 - bucketBits));
}

MessageSummary MessageTable::value(const QString &id, const MessageSummary &fallback) const
{
    const Bucket &found = bucket(id);
    const auto entry = found.constFind(id);
    return entry == found.cend() ? fallback : entry->get();
}

bool MessageTable::isShared(const QString &id) const
{
    const Bucket &found = bucket(id);
    const auto entry = found.constFind(id);
    // A write to a shared bucket copies its entries first, and the record is then held by both copies.
    return entry != found.cend() && (!found.isDetached() || entry->isShared());
}

MessageTable::const_iterator MessageTable::constFind(const QString &id) const
{
    const qsizetype at = bucketOf(id);
    const Bucket &found = m_buckets[size_t(at)];
    const auto entry = found.constFind(id);
    if (entry == found.cend())
        return {};
    return {this, at, entry};
}

MessageTable::const_iterator MessageTable::constBegin() const
{
    const_iterator first(this, 0, m_buckets[0].cbegin());
    first.settle();
    return first;
}

QList<QString> MessageTable::keys() const
{
    QList<QString> found;
    found.reserve(m_size);
    for (const Bucket &each : m_buckets) {
        for (auto entry = each.cbegin(); entry != each.cend(); ++entry)
            found.append(entry.key());
    }
    return found;
}

QList<MessageSummary> MessageTable::values() const
{
    QList<MessageSummary> found;
    found.reserve(m_size);
    for (const Bucket &each : m_buckets) {
        for (const Entry &entry : each)
            found.append(entry.get());
    }
    return found;
}

void MessageTable::insert(const QString &id, const MessageSummary &message)
{
    Bucket &target = m_buckets[size_t(bucketOf(id))];
    const auto found = target.find(id);
    if (found != target.end()) {
        found->set(message);
        return;
    }
    target.insert(id, Entry(message));
    ++m_size;
}

MessageSummary *MessageTable::edit(const QString &id)
{
    Bucket &target = m_buckets[size_t(bucketOf(id))];
    const auto found = target.find(id);
    return found == target.end() ? nullptr : &found->edit();
}

bool MessageTable::remove(const QString &id)
{
    Bucket &target = m_buckets[size_t(bucketOf(id))];
    // A bucket shared with a copy that lacks the id stays shared.
    if (!target.contains(id))
        return false;
    target.remove(id);
    --m_size;
    return true;
}

void MessageTable::clear()
{
    for (Bucket &each : m_buckets)
        each.clear();
    m_size = 0;
}

void MessageTable::reserve(qsizetype size)
{
    // Below a few records a bucket, reserving would allocate every empty bucket for nothing.
    const qsizetype perBucket = size / bucketCount;
    if (perBucket < 8)
        return;
    for (Bucket &each : m_buckets)
        each.reserve(perBucket + perBucket / 4);
}

void MessageTable::Entry::set(const MessageSummary &message)
{
    // A shared record is left to its other holders; one of this table's own is overwritten where it is.
    if (isShared())
        m_shared.reset(new Shared(message));
    else
        edit() = message;
}

MessageTable::const_iterator::const_iterator(const MessageTable *table, qsizetype bucket, Bucket::const_iterator at)
    : m_table(table), m_bucket(bucket), m_at(at)
{
}

void MessageTable::const_iterator::settle()
{
    while (m_bucket < bucketCount && m_at == m_table->m_buckets[size_t(m_bucket)].cend()) {
        ++m_bucket;
        if (m_bucket < bucketCount)
            m_at = m_table->m_buckets[size_t(m_bucket)].cbegin();
    }
    if (m_bucket == bucketCount) {
        m_table = nullptr;
        m_at = {};
    }
}

MessageTable::const_iterator &MessageTable::const_iterator::operator++()
{
    ++m_at;
    settle();
    return *this;
}

MessageTable::const_iterator MessageTable::const_iterator::operator++(int)
{
    const_iterator was = *this;
    ++*this;
    return was;
}
