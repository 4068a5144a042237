// JSON encode and decode of an account's saved summaries, and address-list parsing.
#include "JsonCodec.h"
#include "MessageSummary.h"

#include <benchmark/benchmark.h>

namespace {

// An account's folder file holds tens of thousands of summaries; this is the size the store
// loads at start-up for a large mailbox.
constexpr int summaryCount = 50'000;

// Builds summary n deterministically, with optional fields switched on by n modulo small numbers
// so the encoded file mixes present and absent values; for n = 12, reply fields and two cc
// addresses are set, seen is true, and no label, attachment or unsubscribe link is set.
MessageSummary sampleSummary(int n)
{
    MessageSummary s;
    s.accountID = u"8D3E1C7A-1111-4222-8333-944455556666"_qs;
    s.folderRawPath = u"INBOX"_qs;
    s.uid = std::uint32_t(n + 1);
    // Joins account, folder and uid with QChar(1) separators; n = 0 gives uid 1, so the id ends in
    // "1".
    s.id = s.accountID + QChar(1) + s.folderRawPath + QChar(1) + QString::number(s.uid);
    s.messageID = QString::number(n) + u".CAF=abcdef1234567890@mail.example.com"_qs;
    // The next condition dereferences inReplyTo, so both checks must stay the same or references
    // would read an empty optional.
    if (n % 3 == 0)
        s.inReplyTo = u"root."_qs + QString::number(n / 3) + u"@mail.example.com"_qs;
    if (n % 3 == 0)
        s.references = {*s.inReplyTo};
    // Sender names and addresses cycle every 500 summaries, so the same sender repeats a hundred
    // times over the 50,000.
    s.from = {u"Sender Number "_qs + QString::number(n % 500), u"sender"_qs + QString::number(n % 500) + u"@example.org"_qs};
    s.to = {{u"Ana Pérez"_qs, u"ana@example.com"_qs}};
    if (n % 4 == 0)
        s.cc = {{QString(), u"team@example.com"_qs}, {u"Bo"_qs, u"bo@example.net"_qs}};
    s.subject = u"Quarterly report "_qs + QString::number(n) + u" – numbers and next steps"_qs;
    s.preview = u"Hi Ana, attached are the figures we discussed on Tuesday. Revenue is up in every region "
                u"except the north, where the new store opened late."_qs;
    // Dates step 37.25 seconds per summary from a fixed base: n = 4 gives 1700000149.0.
    s.date = 1700000000.0 + n * 37.25;
    s.seen = n % 2 == 0;
    s.flagged = n % 17 == 0;
    s.hasAttachments = n % 5 == 0;
    s.size = 20'000 + n;
    // Cycles the category through the underlying values 0 to 3.
    s.category = static_cast<InboxCategory>(n % 4);
    if (n % 10 == 0)
        s.labelIDs = {u"L1"_qs};
    if (n % 7 == 0)
        s.listUnsubscribe = u"<https://example.org/unsubscribe?u=12345>"_qs;
    // Tracker counts run 0, 1, 2 and repeat.
    s.trackersBlocked = n % 3;
    return s;
}

// The list is built once, on the first call, and shared by every benchmark after it; each
// benchmark calls this before its timed loop, so building is never timed.
const QList<MessageSummary> &samples()
{
    static const QList<MessageSummary> list = [] {
        QList<MessageSummary> all;
        all.reserve(summaryCount);
        for (int n = 0; n < summaryCount; ++n)
            all.append(sampleSummary(n));
        return all;
    }();
    return list;
}

void BM_EncodeSummaries(benchmark::State &state)
{
    const QList<MessageSummary> &list = samples();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> json = JsonCodec::encode(list);
        // Only the last iteration's size survives, which feeds the MB counter.
        bytes = size_t(json->size());
        benchmark::DoNotOptimize(json);
    }
    state.counters["records"] = summaryCount;
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_EncodeSummaries)->Unit(benchmark::kMillisecond);

void BM_DecodeSummaries(benchmark::State &state)
{
    // Encoded once before the loop, so only decoding is timed.
    const QByteArray json = *JsonCodec::encode(samples());
    for (auto _ : state) {
        std::optional<QList<MessageSummary>> list = JsonCodec::decode<QList<MessageSummary>>(json);
        // A failed decode or a record count other than 50,000 marks the run as an error rather
        // than reporting a time.
        if (!list || list->size() != summaryCount)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(list);
    }
    state.counters["records"] = summaryCount;
}
BENCHMARK(BM_DecodeSummaries)->Unit(benchmark::kMillisecond);

// The same file parsed into one rapidjson document and nothing else: the floor the decoder
// is compared with.
void BM_ParseSummariesOnly(benchmark::State &state)
{
    const QByteArray json = *JsonCodec::encode(samples());
    for (auto _ : state) {
        rapidjson::Document document;
        JsonCodec::parse(json, document);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_ParseSummariesOnly)->Unit(benchmark::kMillisecond);

void BM_ParseAddressList(benchmark::State &state)
{
    // The four headers cover a quoted name holding a comma, a group ending in a semicolon, an
    // encoded-word name, a non-ASCII name and a trailing parenthesised comment.
    const QList<QString> headers{
        u"\"Lovelace, Ada\" <ada@example.com>, bo@example.org, Team: carl@example.net, dee@example.net;"_qs,
        u"=?UTF-8?B?QWRhIEzDtnZlbGFjZQ==?= <ana@example.com>"_qs,
        u"Ana Pérez <ana@example.com>"_qs,
        u"bo@example.org (Bo Brown)"_qs,
    };
    std::size_t i = 0;
    for (auto _ : state) {
        // The index cycles through the headers by i modulo 4, so the fifth iteration parses the
        // first header again.
        QList<MailAddress> addresses = MailAddress::parseList(headers[qsizetype(i++ % headers.size())]);
        benchmark::DoNotOptimize(addresses);
    }
    // One parsed header counts as one item.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAddressList);

} // namespace

BENCHMARK_MAIN();
