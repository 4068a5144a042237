// What synchronisation concludes per new message: sign-in code, sign-in link, smart-inbox tab, reply need
// and tracker count, over a few typical messages.

#include "CodeDetector.h"
#include "HeaderBlock.h"
#include "ReplyDetector.h"
#include "SmartInbox.h"
#include "TrackerCounter.h"

#include <benchmark/benchmark.h>

namespace {

// One message as synchronisation sees it: the raw header bytes are parsed once per run by
// HeaderBlock, and an empty html means the message has no HTML body.
struct Sample {
    MailAddress from;
    QString subject;
    QByteArray headers;
    QString text;
    QString html;
};

const QList<Sample> &samples()
{
    // The list is built once on first call. Indices 0 to 2 are the sign-in code, the newsletter
    // and the personal note, and the benchmarks below pick them by those numbers.
    static const QList<Sample> list = [] {
        QString newsletterHtml;
        // Forty stories give the newsletter forty links and forty images, so the HTML scans run
        // over a long body.
        for (int i = 0; i < 40; ++i)
            newsletterHtml += u"<p>Story %1 with a <a href=\"https://news.example.com/s/%1\">link</a></p>"
                              "<img src=\"https://cdn.example.com/p%1.jpg\" width=\"600\">"_qs.arg(i);
        // The trailing 1x1 image from an open-tracking URL gives the tracker count something to
        // find.
        newsletterHtml += u"<img src=\"https://shop.us1.list-manage.com/track/open.php?u=1\" width=\"1\" height=\"1\">"_qs;
        // Thirty repeated sentences end in a question, so reply detection reads a long personal
        // body.
        QString personText = QString(u"Thanks for the notes from yesterday. "_qs).repeated(30) + u"Can you send the deck?"_qs;
        return QList<Sample>{
            {MailAddress{u"Cloudnote"_qs, u"no-reply@cloudnote.app"_qs}, u"Your Cloudnote sign-in code"_qs,
             "From: x\r\n\r\n", u"Use 482913 to sign in. It expires in 10 minutes. Do not share this code."_qs, {}},
            {MailAddress{u"Fieldnotes Weekly"_qs, u"hello@fieldnotes.io"_qs}, u"Issue 114: Room to read"_qs,
             "List-Unsubscribe: <https://fieldnotes.io/u>\r\nList-Id: <weekly.fieldnotes.io>\r\n\r\n",
             QString(u"Quiet libraries and long essays. "_qs).repeated(60), newsletterHtml},
            {MailAddress{u"Maya Chen"_qs, u"maya@studio.example"_qs}, u"Deck for Friday"_qs, "\r\n", personText, {}},
        };
    }();
    return list;
}

void summaryAnalysis(benchmark::State &state)
{
    // Headers are parsed outside the loop, so only the per-message conclusions are timed.
    const Sample &sample = samples()[state.range(0)];
    const HeaderBlock headers = HeaderBlock::parse(sample.headers);
    for (auto _ : state) {
        std::optional<QString> code = CodeDetector::code(sample.subject, sample.text, false);
        std::optional<QString> link;
        // The link search runs only when no code is found, so sample 0's figure leaves it out.
        if (!code)
            link = CodeDetector::magicLink(sample.subject, sample.html, sample.text);
        const InboxCategory category = SmartInbox::classify(sample.from, sample.subject, headers, sample.text, {});
        // This needs the category just computed, so classify must run first.
        const bool reply = ReplyDetector::needsReply(sample.from, sample.subject, sample.text, category, true);
        const TrackerCounter::Count trackers = TrackerCounter::count(sample.html);
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(link);
        benchmark::DoNotOptimize(reply);
        benchmark::DoNotOptimize(trackers);
    }
}
BENCHMARK(summaryAnalysis)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// This is the same call on sample 0 as above, with the last argument true instead of false.
void strictCode(benchmark::State &state)
{
    const Sample &sample = samples()[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(CodeDetector::code(sample.subject, sample.text, true));
}
BENCHMARK(strictCode)->Unit(benchmark::kMicrosecond);

void stripTrackers(benchmark::State &state)
{
    // Sample 1 is the only one with a non-empty HTML body.
    const Sample &sample = samples()[1];
    for (auto _ : state)
        benchmark::DoNotOptimize(TrackerCounter::strip(sample.html));
}
BENCHMARK(stripTrackers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
