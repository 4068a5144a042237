#pragma once

#include "MessageSummary.h"

#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <array>
#include <initializer_list>
#include <utility>

// The summaries of every message by id, split by the id's hash into a fixed number of buckets, each an
// implicitly shared hash of records held apart. A copy shares every bucket; a write then copies the one bucket
// it lands in, its pointers only, and the record it changes: a background job holding a copy costs the next
// single change about a hundred pointers and one record, not the whole table.
// Iteration order is the buckets' order, then each bucket's own: as arbitrary as a hash's.
class MessageTable
{
    // A record held apart from its bucket and shared by every bucket that holds it: copying a bucket copies
    // pointers, and a write copies the one record it changes. A hash allocates its entries in steps of
    // dozens, so entries of whole summaries left most of a small bucket's bytes unused.
    class Entry
    {
    public:
        explicit Entry(const MessageSummary &message) : m_shared(new Shared(message)) {}
        const MessageSummary &get() const { return m_shared->message; }
        // The record to change, copied first if another bucket holds it.
        MessageSummary &edit() { return m_shared->message; }
        void set(const MessageSummary &message);
        bool isShared() const { return m_shared->ref.loadRelaxed() != 1; }
        friend bool operator==(const Entry &a, const Entry &b)
        {
            return a.m_shared == b.m_shared || a.get() == b.get();
        }

    private:
        struct Shared : QSharedData {
            explicit Shared(const MessageSummary &from) : message(from) {}
            MessageSummary message;
        };
        QSharedDataPointer<Shared> m_shared;
    };

public:
    using Bucket = QHash<QString, Entry>;
    // At 100,000 messages a write copies about a hundred pointers; an empty table costs a pointer per bucket.
    static constexpr qsizetype bucketCount = 1024;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MessageSummary;
        using difference_type = qptrdiff;
        using pointer = const MessageSummary *;
        using reference = const MessageSummary &;

        const_iterator() = default;
        const QString &key() const { return m_at.key(); }
        const MessageSummary &value() const { return m_at.value().get(); }
        const MessageSummary &operator*() const { return m_at.value().get(); }
        const MessageSummary *operator->() const { return &m_at.value().get(); }
        const_iterator &operator++();
        const_iterator operator++(int);
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_bucket == b.m_bucket && (a.m_table == nullptr || a.m_bucket == bucketCount || a.m_at == b.m_at);
        }

    private:
        friend class MessageTable;
        const_iterator(const MessageTable *table, qsizetype bucket, Bucket::const_iterator at);
        // Moves to the first entry of this bucket or a later one, or to the end.
        void settle();
        const MessageTable *m_table = nullptr;
        qsizetype m_bucket = bucketCount;
        Bucket::const_iterator m_at;
    };
    using iterator = const_iterator;

    MessageTable() = default;
    MessageTable(std::initializer_list<std::pair<QString, MessageSummary>> entries);

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(const QString &id) const { return bucket(id).contains(id); }
    MessageSummary value(const QString &id, const MessageSummary &fallback = {}) const;
    // A copy, as value() gives: const, so that a change made to it by mistake does not compile.
    const MessageSummary operator[](const QString &id) const { return value(id); }
    const_iterator constFind(const QString &id) const;
    const_iterator find(const QString &id) const { return constFind(id); }
    const_iterator constBegin() const;
    const_iterator constEnd() const { return {}; }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return {}; }
    // Iteration only reads: a write goes through insert or remove, which copy no more than one bucket.
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return {}; }
    QList<QString> keys() const;
    QList<MessageSummary> values() const;

    void insert(const QString &id, const MessageSummary &message);
    // The record of `id` to change in place, its bucket copied first if shared; null without one. Valid
    // until the table next changes.
    MessageSummary *edit(const QString &id);
    // Whether the table held `id`.
    bool remove(const QString &id);
    // Removes each record `pred` holds true for, called once per record with a const_iterator; returns how
    // many. Buckets without such a record stay shared.
    template <typename Predicate>
    qsizetype removeIf(Predicate pred);
    // Calls `visit(id, before, after)` for each record that differs from `older`'s, null where one table has
    // none. Buckets the two tables share are passed over: following a copy's changes costs what changed.
    template <typename Visit>
    void differences(const MessageTable &older, Visit visit) const;
    void clear();
    // Room for about `size` records in all, spread as the hash spreads them.
    void reserve(qsizetype size);
    // Whether another table holds the record of `id` too: replacing it then gives it a new address. No write
    // moves any other record.
    bool isShared(const QString &id) const;

    friend bool operator==(const MessageTable &a, const MessageTable &b)
    {
        return a.m_size == b.m_size && a.m_buckets == b.m_buckets;
    }
    // The bucket `id` falls in, the same in every table and every run.
    static qsizetype bucketOf(const QString &id);

private:
    const Bucket &bucket(const QString &id) const { return m_buckets[size_t(bucketOf(id))]; }

    std::array<Bucket, bucketCount> m_buckets;
    qsizetype m_size = 0;
};

template <typename Predicate>
qsizetype MessageTable::removeIf(Predicate pred)
{
    QList<QString> doomed;
    for (auto entry = cbegin(); entry != cend(); ++entry) {
        if (pred(entry))
            doomed.append(entry.key());
    }
    for (const QString &id : std::as_const(doomed))
        remove(id);
    return doomed.size();
}

template <typename Visit>
void MessageTable::differences(const MessageTable &older, Visit visit) const
{
    for (size_t b = 0; b < size_t(bucketCount); ++b) {
        const Bucket &now = m_buckets[b];
        const Bucket &was = older.m_buckets[b];
        if (now.isSharedWith(was))
            continue;
        for (auto at = was.cbegin(); at != was.cend(); ++at) {
            const auto found = now.constFind(at.key());
            if (found == now.cend())
                visit(at.key(), &at.value().get(), static_cast<const MessageSummary *>(nullptr));
            else if (!(found.value() == at.value()))
                visit(at.key(), &at.value().get(), &found.value().get());
        }
        for (auto at = now.cbegin(); at != now.cend(); ++at) {
            if (!was.contains(at.key()))
                visit(at.key(), static_cast<const MessageSummary *>(nullptr), &at.value().get());
        }
    }
}
