// HTML to text (full and list preview), text to HTML and message building. Hostile inputs run beside a real
// newsletter of similar size so a scan that turns quadratic shows as a ratio, not as a timing assertion.
#include "BenchCorpus.h"
#include "HTMLText.h"
#include "MIMEBuilder.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// Returns the real newsletter when the corpus has it. Otherwise it returns 3,000 copies of a short
// paragraph, so the benchmarks still run without the corpus folder.
QString newsletter()
{
    QFile file(benchCorpusFolder() + u"/mimekit/text/planet-fitness.html"_qs);
    if (!file.open(QIODevice::ReadOnly))
        return u"<p>Hello <b>there</b> &amp; welcome</p>"_qs.repeated(3000);
    return QString::fromUtf8(file.readAll());
}

// The hostile inputs are 2 MiB of characters: 2,097,152.
constexpr qsizetype twoMegabytes = 2 * 1024 * 1024;

void toTextNewsletter(benchmark::State &state)
{
    const QString html = newsletter();
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLText::toText(html, state.range(0) ? 1200 : HTMLText::noLimit));
    // The size is doubled because a QString holds two-byte UTF-16 code units.
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(toTextNewsletter)->Arg(0)->Arg(1)->ArgName("preview");

void toTextHostile(benchmark::State &state)
{
    // Argument 0 repeats a comment opener that is never closed with "-->", 1 an unclosed img tag,
    // and 2 a letter followed by a combining acute accent.
    const QString piece = state.range(0) == 0 ? u"<!--x>"_qs : state.range(0) == 1 ? u"<img"_qs : u"x\u0301"_qs;
    // Only whole pieces are repeated. "<img" has four characters and fills the 2 MiB exactly with
    // 524,288 copies, while "<!--x>" gives 349,525 copies, 2,097,150 characters.
    const QString html = piece.repeated(twoMegabytes / piece.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLText::toText(html));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(toTextHostile)->DenseRange(0, 2)->ArgName("comments_img_marks")->Unit(benchmark::kMillisecond);

void fromTextLetter(benchmark::State &state)
{
    const QString text =
        u"> Dear Zoë, see https://example.com/a?b=1 or write to bob@example.org.\nPlain line & <tag>\n"_qs.repeated(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLText::fromText(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(fromTextLetter)->Unit(benchmark::kMillisecond);

void buildWithFile(benchmark::State &state)
{
    OutgoingMessage message;
    message.from = {u"Anand Kumār"_qs, u"anand@example.com"_qs};
    message.to = {{u"Maria"_qs, u"maria@example.org"_qs}};
    message.subject = u"Héllo — 你好"_qs;
    message.html = newsletter();
    // The plain-text part is derived once, outside the timed loop, so only building is measured.
    message.text = HTMLText::toText(message.html);
    Attachment attachment;
    attachment.filename = u"résumé.pdf"_qs;
    attachment.mimeType = u"application/pdf"_qs;
    // A 1 MiB attachment of 'x' bytes, passed with the attachment's name and type on every build.
    const QByteArray bytes(1 << 20, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(MIMEBuilder::build(message, u"id@example.com"_qs, {{attachment, bytes}}, false));
}
BENCHMARK(buildWithFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
