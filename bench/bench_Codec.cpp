// Throughput of the codecs that synchronisation runs on every fetched message.

#include "BenchCorpus.h"
#include "Charset.h"
#include "MailDate.h"
#include "TransferEncoding.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Reads a corpus file given relative to the corpus folder; a missing or unreadable file gives an
// empty array, which each benchmark below takes to mean the folder is absent.
QByteArray corpusFile(const char *relative)
{
    QFile file(benchCorpusFolder() + u'/' + QString::fromLatin1(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// About 1 MB of a sample, repeated.
QByteArray megabyteOf(const QByteArray &sample)
{
    // Whole copies of the sample are appended until the size reaches at least 1 MiB (1 << 20 =
    // 1,048,576 bytes), so the result can run past it by up to one sample: a 300,000-byte sample
    // gives four copies, 1,200,000 bytes.
    QByteArray out;
    // An empty sample would never grow `out`, so it returns empty at once instead of looping
    // forever.
    if (sample.isEmpty())
        return out;
    while (out.size() < (1 << 20))
        out += sample;
    return out;
}

void BM_MailDateParse(benchmark::State &state)
{
    // The forms seen in real mail, most of them the common one; the last reads with no pattern.
    const QStringList dates = {
        u"Sun, 6 Dec 2026 12:18:00 +0530"_qs,
        u"Mon, 07 Dec 2026 08:01:59 -0800"_qs,
        u"Tue, 8 Dec 2026 23:59:01 +0000 (UTC)"_qs,
        u"Wed,  9 Dec 2026 10:00:00 +0100"_qs,
        u"10 Dec 2026 11:12:13 -0500"_qs,
        u"Fri, 11 Dec 2026 12:30 +0200"_qs,
        u"Thu, 19 Sep 91 12:41:43 EDT"_qs,
        u"Sat, 12 Dec 2026 06:48:00 GMT"_qs,
        u"17-Jul-1996 02:44:25 -0700"_qs,
        u"2026-12-06T06:48:00+0000"_qs,
        u"Sun, 6 Dec 2026 12:18:00 +0530"_qs,
        u"not a date at all"_qs,
    };
    // The index wraps over the twelve dates, so the thirteenth iteration parses the first one
    // again and every form is timed in the same proportion.
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MailDate::parse(dates[i]));
        i = (i + 1) % dates.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MailDateParse);

void BM_Base64Decode(benchmark::State &state)
{
    // One encoded megabyte in 76-character lines; repeating the sample would repeat its final "=", where
    // decoding stops.
    const QByteArray single = megabyteOf(corpusFile("gmime/encodings/photo.jpg")).toBase64();
    // Each encoded line is 76 characters plus CRLF, and only the last may be shorter. An absent
    // corpus gives an empty megabyte, an empty encoding and no lines, so `input` stays empty.
    QByteArray input;
    for (qsizetype i = 0; i < single.size(); i += 76)
        input += single.mid(i, 76) + "\r\n";
    if (input.isEmpty())
        return state.SkipWithError("the test corpus folder is absent");
    for (auto _ : state)
        benchmark::DoNotOptimize(TransferEncoding::base64(input));
    // The byte count is the wrapped input, with its line breaks, not the decoded image.
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_Base64Decode);

void BM_QuotedPrintableDecode(benchmark::State &state)
{
    const QByteArray input = megabyteOf(corpusFile("gmime/encodings/wikipedia.qp"));
    if (input.isEmpty())
        return state.SkipWithError("the test corpus folder is absent");
    for (auto _ : state)
        benchmark::DoNotOptimize(TransferEncoding::quotedPrintable(input, false));
    state.SetBytesProcessed(state.iterations() * input.size());
}
BENCHMARK(BM_QuotedPrintableDecode);

void BM_QuotedPrintableEncode(benchmark::State &state)
{
    const QString input = QString::fromUtf8(megabyteOf(corpusFile("gmime/encodings/wikipedia.txt")));
    if (input.isEmpty())
        return state.SkipWithError("the test corpus folder is absent");
    for (auto _ : state)
        benchmark::DoNotOptimize(TransferEncoding::encodeQuotedPrintable(input));
    // The rate is measured in UTF-8 bytes, the size of the text as read from the file, rather than
    // in the string's UTF-16 units.
    state.SetBytesProcessed(state.iterations() * input.toUtf8().size());
}
BENCHMARK(BM_QuotedPrintableEncode);

// Arguments: 0 UTF-8, 1 KOI8-R, 2 Shift_JIS, 3 Big5, 4 Latin-1 text without a label (the fallbacks).
void BM_CharsetDecode(benchmark::State &state)
{
    struct Case {
        const char *file;
        const char *label;
    };
    const Case cases[] = {
        {"gmime/filters/cyrillic.utf-8.txt", "utf-8"},
        {"gmime/filters/cyrillic.koi8-r.txt", "koi8-r"},
        {"gmime/filters/japanese.shift-jis.txt", "shift_jis"},
        {"gmime/filters/chinese.big5.txt", "big5"},
        {"gmime/filters/french-fable.cp1252.txt", nullptr},
    };
    // `DenseRange(0, 4)` registers exactly the indices 0 to 4, so `range(0)` always falls inside
    // the five cases.
    const Case &c = cases[state.range(0)];
    const QByteArray input = megabyteOf(corpusFile(c.file));
    if (input.isEmpty())
        return state.SkipWithError("the test corpus folder is absent");
    // A case with no label passes a null string, which is the no-label path whose fallback the
    // last case times.
    const QString label = c.label ? QString::fromLatin1(c.label) : QString();
    state.SetLabel(c.label ? c.label : "no label, Windows-1252 fallback");
    for (auto _ : state)
        benchmark::DoNotOptimize(Charset::decode(input, label));
    state.SetBytesProcessed(state.iterations() * input.size());
}
// One run per argument, 0 through 4, each reported with its label.
BENCHMARK(BM_CharsetDecode)->DenseRange(0, 4);

} // namespace

// The benchmark library supplies `main`; no Qt application object is created for these codecs.
BENCHMARK_MAIN();
