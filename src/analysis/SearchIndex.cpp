/*
 * Keeps an inverted index from header words to message slots, so that a search can narrow a table
 * to its candidates. follow() diffs the table against the last copy seen and re-adds only messages
 * whose indexed fields changed. Each message takes a slot and each distinct word an id; the byte
 * string `m_joined` lets a substring lookup over all words run as one memmem pass. A query becomes
 * bit sets over slots: sets within a side are intersected, the exact and natural sides united,
 * held bodies added, and set bits mapped back to messages.
 */
#include "SearchIndex.h"

#include "SearchMatcher.h"
#include "SearchText.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Whether two versions of a message give the index the same entries.
bool sameWords(const MessageSummary &a, const MessageSummary &b)
{
    // Compares only the fields that headerWords() reads, plus whether a code and an unsubscribe
    // link exist, because these are all that add() records. Any other change leaves the entry
    // untouched.
    return a.subject == b.subject && a.preview == b.preview && a.from == b.from && a.to == b.to
        && a.gmailLabels == b.gmailLabels && a.code.has_value() == b.code.has_value()
        && a.listUnsubscribe.has_value() == b.listUnsubscribe.has_value();
}

// The runs of letters, numbers and inner hyphens of a word-for-word needle. Where the needle occurs in a header
// field, each run lies within one of the field's words, which are split by the same rule.
QList<QByteArray> piecesOf(const QString &needle)
{
    QList<QByteArray> pieces;
    // The loops strip hyphens from both ends of each piece. A piece "-foo-" gives "foo", and a
    // piece made only of hyphens is dropped.
    for (QStringView piece : SearchText::split(needle, u"-")) {
        while (piece.startsWith(u'-'))
            piece = piece.sliced(1);
        while (piece.endsWith(u'-'))
            piece.chop(1);
        if (!piece.isEmpty())
            pieces.append(piece.toUtf8());
    }
    return pieces;
}

void intersect(std::optional<std::vector<quint64>> &into, std::vector<quint64> other)
{
    // An absent set stands for every message, so the first real set replaces it instead of being
    // ANDed with it.
    if (!into) {
        into = std::move(other);
        return;
    }
    for (size_t i = 0; i < into->size(); ++i)
        (*into)[i] &= other[i];
}

void unite(std::vector<quint64> &into, const std::vector<quint64> &other)
{
    for (size_t i = 0; i < into.size(); ++i)
        into[i] |= other[i];
}

} // namespace

SearchIndex &SearchIndex::ofThisThread()
{
    thread_local SearchIndex index;
    return index;
}

void SearchIndex::follow(const MessageTable &table)
{
    QList<QString> gone;
    QList<std::pair<QString, const MessageSummary *>> come;
    table.differences(m_table, [&](const QString &id, const MessageSummary *before, const MessageSummary *after) {
        if (before && after && sameWords(*before, *after))
            return;
        if (before)
            gone.append(id);
        if (after)
            come.append({id, after});
    });
    // Example: with 4000 messages indexed, removing more than 1000 resets the index and adds the
    // whole table again.
    if (gone.size() > m_slotOf.size() / 4) {
        // Taking out a word's holder searches its list: past a quarter of the mail (another table, an account
        // removed), indexing afresh is cheaper.
        *this = SearchIndex();
        // The changed records gathered above are discarded, because the loop below re-adds every
        // message in the table.
        come.clear();
        for (auto message = table.cbegin(); message != table.cend(); ++message)
            come.append({message.key(), &*message});
    } else {
        for (const QString &id : std::as_const(gone))
            remove(id);
    }
    for (const auto &[id, message] : std::as_const(come))
        add(id, *message);
    // This copy is what the next follow() diffs against.
    m_table = table;
}

void SearchIndex::add(const QString &id, const MessageSummary &message)
{
    int slot;
    // Freed slots are reused first, which keeps slot numbers, and the bit vectors sized by
    // `m_ids`, compact.
    if (m_free.isEmpty()) {
        slot = int(m_ids.size());
        m_ids.append(id);
        m_wordsOf.append(QList<int>());
    } else {
        slot = m_free.takeLast();
        m_ids[slot] = id;
    }
    m_slotOf.insert(id, slot);
    QList<int> &words = m_wordsOf[slot];
    for (const QString &word : SearchMatcher::headerWords(message)) {
        const int each = wordID(word);
        // headerWords() yields each word once per message, so a slot appears at most once in any
        // word's holders.
        m_words[each].holders.append(slot);
        words.append(each);
    }
    if (message.code)
        m_withCode.insert(slot);
    if (message.listUnsubscribe)
        m_newsletters.insert(slot);
}

void SearchIndex::remove(const QString &id)
{
    // Holder lists have no order. The slot is found by a linear search, overwritten by the last
    // holder, and the list shrinks by one.
    const int slot = m_slotOf.take(id);
    for (const int word : std::as_const(m_wordsOf[slot])) {
        QList<int> &holders = m_words[word].holders;
        const auto at = std::find(holders.begin(), holders.end(), slot);
        *at = holders.last();
        holders.removeLast();
    }
    // The slot stays in `m_ids` with an empty id and joins the free list. Its words stay in
    // `m_words`, even when they are left with no holders.
    m_wordsOf[slot].clear();
    m_ids[slot].clear();
    m_withCode.remove(slot);
    m_newsletters.remove(slot);
    m_free.append(slot);
}

int SearchIndex::wordID(const QString &word)
{
    QByteArray utf8 = word.toUtf8();
    if (const auto found = m_wordIDs.constFind(utf8); found != m_wordIDs.cend())
        return *found;
    // Word ids are never freed. A new word is appended to `m_joined` after a "\n", with its start
    // recorded, so `m_starts` stays sorted in id order.
    const int id = int(m_words.size());
    m_joined += '\n';
    m_starts.append(m_joined.size());
    m_joined += utf8;
    m_wordIDs.insert(utf8, id);
    m_words.append(Word{std::move(utf8), {}});
    return id;
}

QList<int> SearchIndex::wordsWith(const QByteArray &bytes, bool atStart) const
{
    // With `atStart`, the needle begins with the separator, so it can only match at a word's first
    // byte; `at` then steps past that separator.
    const QByteArray needle = atStart ? '\n' + bytes : bytes;
    QList<int> words;
    const char *begin = m_joined.constData();
    const size_t size = size_t(m_joined.size());
    size_t from = 0;
    while (from < size) {
        const void *found = memmem(begin + from, size - from, needle.constData(), size_t(needle.size()));
        if (!found)
            break;
        const qsizetype at = static_cast<const char *>(found) - begin + (atStart ? 1 : 0);
        // `m_starts` is sorted, so the last start not after `at` marks the word holding it.
        // Example: starts {1,5,9} and a match at 6 give upper_bound index 2, which is word 1.
        const int word = int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), at) - m_starts.cbegin()) - 1;
        words.append(word);
        // On to the next word: a word is listed once however often it holds the bytes.
        if (word + 1 >= m_starts.size())
            break;
        // Resumes at the separator before the next word, skipping the rest of this one. That
        // separator also lets an `atStart` needle match the next word.
        from = size_t(m_starts[word + 1] - 1);
    }
    return words;
}

std::vector<quint64> SearchIndex::holding(const QList<int> &words) const
{
    // One bit per slot, free slots included, rounded up to whole 64-bit blocks. Example: 130 slots
    // need 3 blocks.
    std::vector<quint64> bits((size_t(m_ids.size()) + 63) / 64);
    for (const int word : words) {
        for (const int slot : m_words[word].holders)
            bits[size_t(slot) / 64] |= quint64(1) << (slot % 64);
    }
    return bits;
}

std::vector<quint64> SearchIndex::holding(const QSet<int> &holders) const
{
    std::vector<quint64> bits((size_t(m_ids.size()) + 63) / 64);
    for (const int slot : holders)
        bits[size_t(slot) / 64] |= quint64(1) << (slot % 64);
    return bits;
}

QList<int> SearchIndex::likeWords(const QString &option) const
{
    QList<int> found;
    // Short options skip the substring scan and can only match an identical word.
    if (option.size() <= 2) {
        // Too short for a prefix, a stem or a typo: only the word itself.
        if (const auto word = m_wordIDs.constFind(option.toUtf8()); word != m_wordIDs.cend())
            found.append(*word);
        return found;
    }
    // Every word `like` accepts holds the option without a final "s" (equal, longer, or holding the stem), or
    // begins with its first letter (a typo, five characters and up).
    QList<int> candidates = wordsWith((option.endsWith(u's') ? option.chopped(1) : option).toUtf8(), false);
    if (option.size() >= 5) {
        // Takes both units of a surrogate pair, so the first character's UTF-8 is never built from
        // half a pair.
        const qsizetype first = option[0].isHighSurrogate() && option.size() > 1 ? 2 : 1;
        candidates += wordsWith(option.first(first).toUtf8(), true);
    }
    // Both scans can return the same word. Sorting and unique leave each word once before the
    // costly like() test.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (const int word : std::as_const(candidates)) {
        // Skips words whose holders are all gone, such as words of removed messages.
        if (!m_words[word].holders.isEmpty() && SearchMatcher::like(option, {QString::fromUtf8(m_words[word].utf8)}))
            found.append(word);
    }
    return found;
}

SearchIndex::Slots SearchIndex::exactSide(QStringView query) const
{
    // Every plain word and every sender, recipient or subject term occurs in the header's words or in a body.
    Slots result;
    for (const SearchMatcher::Term &term : SearchMatcher::terms(query)) {
        // Negated terms, and fields other than from, to and subject, are passed over: they add no
        // set here, and the matchers check them later.
        if (term.negated || (term.field && *term.field != u"from" && *term.field != u"to" && *term.field != u"subject"))
            continue;
        // Every piece must be a substring of one of a message's words. A term's set is therefore
        // the AND of its pieces' sets, ANDed again across terms; with no usable term the side
        // stays absent.
        for (const QByteArray &piece : piecesOf(SearchText::composed(term.value)))
            intersect(result, holding(wordsWith(piece, false)));
    }
    return result;
}

SearchIndex::Slots SearchIndex::naturalSide(QStringView query, const MailStoreView &store) const
{
    const SearchMatcher::NaturalQuery natural = SearchMatcher::natural(query, store);
    // With no concepts, filters alone may accept any message, so the side is absent. With neither
    // concepts nor filters, naturalMatches accepts nothing, so the side is an empty set.
    if (natural.concepts.isEmpty()) {
        if (natural.hasFilters())
            return std::nullopt;
        return std::vector<quint64>((size_t(m_ids.size()) + 63) / 64);
    }
    Slots result;
    for (const SearchMatcher::Concept &concept_ : natural.concepts) {
        QList<int> words;
        for (const QString &option : concept_.options)
            words += likeWords(option);
        std::vector<quint64> any = holding(words);
        // A code concept also takes messages that carry a code, and a newsletter concept those
        // with an unsubscribe link, just as naturalMatches accepts them without words.
        if (concept_.isCode)
            unite(any, holding(m_withCode));
        if (concept_.isNewsletter)
            unite(any, holding(m_newsletters));
        intersect(result, std::move(any));
    }
    return result;
}

std::optional<QList<const MessageSummary *>> SearchIndex::candidates(QStringView query, const MessageTable &messages,
                                                                     const MailStoreView &store)
{
    follow(messages);
    Slots exact = exactSide(query);
    // An absent side means any message may match, so nothing can be narrowed and the caller gets
    // no list.
    if (!exact)
        return std::nullopt;
    const Slots natural = naturalSide(query, store);
    if (!natural)
        return std::nullopt;
    unite(*exact, *natural);
    // Bodies are not indexed, so a message with a held body might match through its body and is
    // always added.
    for (auto held = store.heldBodyRevisions().cbegin(); held != store.heldBodyRevisions().cend(); ++held) {
        if (const auto slot = m_slotOf.constFind(held.key()); slot != m_slotOf.cend())
            (*exact)[size_t(*slot) / 64] |= quint64(1) << (*slot % 64);
    }
    QList<const MessageSummary *> found;
    const std::vector<quint64> &bits = *exact;
    for (size_t i = 0; i < bits.size(); ++i) {
        // Walks set bits from the lowest: `word & (word - 1)` clears the lowest bit and
        // countr_zero gives its index. Example: 0b1010 in block 1 yields slots 65 and 67.
        for (quint64 word = bits[i]; word; word &= word - 1) {
            const size_t slot = i * 64 + size_t(std::countr_zero(word));
            found.append(&*messages.constFind(m_ids[qsizetype(slot)]));
        }
    }
    return found;
}
