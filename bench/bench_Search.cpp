// Search and retrieval over large generated mailboxes: word-for-word matching of 50,000 summaries, natural
// matching of 20,000 (cold index, and warm with two queries taking turns as in the deep check), and the
// assistant's retrieval ranking over 50,000.

#include "../tests/analysis/FakeMailStore.h"
#include "../tests/analysis/SampleMailbox.h"
#include "MailRetriever.h"
#include "SearchMatcher.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Subjects, previews and bodies are drawn from this vocabulary, which holds common short words as
// well as the words the queries below look for.
const QStringList words{u"invoice"_qs, u"payment"_qs, u"charged"_qs,  u"order"_qs,   u"delivered"_qs, u"flight"_qs,
                        u"meeting"_qs, u"weekly"_qs,  u"statement"_qs, u"refund"_qs, u"room"_qs,      u"lisbon"_qs,
                        u"deck"_qs,    u"friday"_qs,  u"review"_qs,   u"salary"_qs,  u"the"_qs,       u"for"_qs,
                        u"your"_qs,    u"amazon"_qs,  u"bank"_qs,     u"axis"_qs,    u"today"_qs,     u"notes"_qs};
const QStringList senders{u"Anna Berg"_qs, u"Vudadevad Bank"_qs, u"Axis Bank"_qs, u"Amazon"_qs, u"Cloudnote"_qs,
                          u"Fieldnotes Weekly"_qs, u"Maya Chen"_qs};

// Picks n words uniformly with replacement and joins them with single spaces, so a word can repeat
// within one sentence.
QString sentence(QRandomGenerator &random, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << words[random.bounded(int(words.size()))];
    return list.join(u' ');
}

// Builds each size once and keeps it in a static hash for the rest of the run, so benchmarks
// asking for the same size share one store and building is never timed. The fixed seed gives the
// same mailbox on every run.
FakeMailStore &mailbox(int size)
{
    static QHash<int, FakeMailStore *> built;
    if (FakeMailStore *store = built.value(size))
        return *store;
    auto *store = new FakeMailStore;
    store->setRole(u"acc"_qs, u"INBOX"_qs, FolderRole::inbox);
    store->setRole(u"acc"_qs, u"Archive"_qs, FolderRole::archive);
    QRandomGenerator random(7);
    for (int i = 0; i < size; ++i) {
        // Message i goes to Archive when i is a multiple of 4 and to INBOX otherwise; uids start
        // at 1.
        MessageSummary &m = store->add(u"acc"_qs, i % 4 ? u"INBOX"_qs : u"Archive"_qs, std::uint32_t(i + 1));
        const QString name = senders[random.bounded(int(senders.size()))];
        m.from = MailAddress{name, name.split(u' ').first().toLower() + u"@example.com"_qs};
        m.to = {MailAddress{u"Alex"_qs, u"alex@studio.example"_qs}};
        m.subject = sentence(random, 6);
        m.preview = sentence(random, 20);
        m.messageID = QString::number(i) + u"@example.com"_qs;
        // Dates fall at random within the 90 days before the store's fixed now.
        m.date = store->fixedNow - random.bounded(90 * 86400);
        m.seen = random.bounded(2);
        m.flagged = random.bounded(10) == 0;
        m.hasAttachments = random.bounded(4) == 0;
        const QString id = m.id;
        // Only odd-indexed messages get a 300-word body, so half the mailbox has a body to search.
        if (i % 2)
            store->setBody(id, MessageBody{.text = sentence(random, 300)});
    }
    built.insert(size, store);
    return *store;
}

void exactMatches50k(benchmark::State &state)
{
    FakeMailStore &store = mailbox(50000);
    // Combines a sender field, a negated word and a quoted phrase in one query; hits is the count
    // of matching summaries per pass.
    const QString query = u"from:anna -lisbon \"weekly statement\""_qs;
    for (auto _ : state) {
        int hits = 0;
        for (const MessageSummary &m : store.messageMap)
            hits += SearchMatcher::exactMatches(m, query, store);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(exactMatches50k)->Unit(benchmark::kMillisecond);

// A plain word that is not in any summary: every message falls back to its body.
void exactMatchesBodies50k(benchmark::State &state)
{
    FakeMailStore &store = mailbox(50000);
    for (auto _ : state) {
        int hits = 0;
        for (const MessageSummary &m : store.messageMap)
            hits += SearchMatcher::exactMatches(m, u"zzzz"_qs, store);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(exactMatchesBodies50k)->Unit(benchmark::kMillisecond);

void naturalMatches20kCold(benchmark::State &state)
{
    FakeMailStore &store = mailbox(20000);
    for (auto _ : state) {
        // The caches are cleared inside the timed loop, so every pass pays for clearing and
        // rebuilding them.
        SearchMatcher::clearCaches();
        int hits = 0;
        for (const MessageSummary &m : store.messageMap)
            hits += SearchMatcher::naturalMatches(m, u"otp from axis bank"_qs, store);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(naturalMatches20kCold)->Unit(benchmark::kMillisecond);

// The deep check's load: two queries taking turns, one per pass, 20,000 evaluations in all.
void naturalMatches20kWarm(benchmark::State &state)
{
    FakeMailStore &store = mailbox(20000);
    // Cleared once and primed with the first query over every message outside the timed loop, so
    // timing starts warm.
    SearchMatcher::clearCaches();
    const QString queries[] = {u"otp from axis bank"_qs, u"amazon ordr delivred today"_qs};
    for (const MessageSummary &m : store.messageMap)
        SearchMatcher::naturalMatches(m, queries[0], store);
    int pass = 0;
    for (auto _ : state) {
        int hits = 0;
        // Passes alternate between the queries: even passes use the first, odd passes the second.
        const QString &query = queries[pass++ % 2];
        for (const MessageSummary &m : store.messageMap)
            hits += SearchMatcher::naturalMatches(m, query, store);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(naturalMatches20kWarm)->Unit(benchmark::kMillisecond);

// The self test's own timing: the small sample mailbox evaluated 20,000 times, the list's rule (word for word,
// then natural) with two queries taking turns per repetition; the bound there is 1,500 ms.
void sampleMailbox20kEvaluations(benchmark::State &state)
{
    // Static, so the sample is installed only on the first run of this benchmark.
    static FakeMailStore store;
    if (store.messageMap.isEmpty())
        SampleMailbox::install(store);
    const QList<MessageSummary> messages = store.messageMap.values();
    // With 40 sample messages this gives 500 repetitions, 20,000 evaluations in all; qMax keeps
    // the divisor at least 2, so an empty sample gives 10,000 repetitions instead of dividing by
    // zero.
    const int repetitions = 20000 / qMax(2, int(messages.size()));
    for (auto _ : state) {
        int hits = 0;
        for (int r = 0; r < repetitions; ++r) {
            const QString query = r % 2 ? u"amazon ordr delivred today"_qs : u"otp from axis bank"_qs;
            for (const MessageSummary &m : messages)
                hits += SearchMatcher::exactMatches(m, query, store) || SearchMatcher::naturalMatches(m, query, store);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(sampleMailbox20kEvaluations)->Unit(benchmark::kMillisecond);

void retrievalRanking50k(benchmark::State &state)
{
    FakeMailStore &store = mailbox(50000);
    for (auto _ : state) {
        const QList<MessageSummary> found = MailRetriever::relevant(u"axis bank payment refund"_qs, store, std::nullopt,
                                                                    20, std::nullopt, false, {}, {});
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(retrievalRanking50k)->Unit(benchmark::kMillisecond);

void retrievalSearch50k(benchmark::State &state)
{
    FakeMailStore &store = mailbox(50000);
    for (auto _ : state) {
        const QList<MessageSummary> found = MailRetriever::search(u"invoices from Anna last 30 days"_qs, store,
                                                                  std::nullopt, 20);
        benchmark::DoNotOptimize(found.size());
    }
}
BENCHMARK(retrievalSearch50k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
