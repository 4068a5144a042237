// Reading whole messages: our MIME parser against GMime 3 doing the same work on the same bytes. Each
// side parses the tree, transfer-decodes every leaf part and converts text parts to UTF-8.

// Before any Qt header: Qt defines "signals" as a keyword, and GLib uses it as a field name.
#include <gmime/gmime.h>

#include "BenchCorpus.h"
#include "MIMEParser.h"
#include "ParsedMessage.h"
#include "TransferEncoding.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <benchmark/benchmark.h>

namespace {

// Mail written elsewhere (the corpus's real-world and hostile messages, CPython's test messages) with
// startrek.eml, the large multipart one, three more times. The second set leaves out stack-overflow.txt,
// whose 2,700-line address field makes GMime parse addresses that neither side is asked for.
const QList<QByteArray> &messages(bool withHostile = true)
{
    static const auto load = [](bool hostile) {
        QList<QByteArray> out;
        const QStringList folders = {benchCorpusFolder() + u"/mimekit/messages"_qs,
                                     u"/usr/lib/python3.11/test/test_email/data"_qs};
        for (const QString &folder : folders) {
            const QDir dir(folder);
            for (const QString &name : dir.entryList({u"*.txt"_qs, u"*.eml"_qs}, QDir::Files, QDir::Name)) {
                if (!hostile && name == u"stack-overflow.txt")
                    continue;
                QFile file(dir.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    out.append(file.readAll());
            }
        }
        QFile startrek(benchCorpusFolder() + u"/mimekit/messages/startrek.eml"_qs);
        if (startrek.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = startrek.readAll();
            for (int i = 0; i < 3; ++i)
                out.append(bytes);
        }
        return out;
    };
    static const QList<QByteArray> all = load(true);
    static const QList<QByteArray> ordinary = load(false);
    return withHostile ? all : ordinary;
}

// The corpus's messages are most of the bytes; without them the rows would measure something else
// and still print figures. A checkout outside the default place passes -DWRENFIELD_CORPUS_DIR.
bool corpusMissing(benchmark::State &state)
{
    if (QFileInfo(benchCorpusFolder()).isDir())
        return false;
    state.SkipWithError("the mail corpus folder is absent (configure with -DWRENFIELD_CORPUS_DIR)");
    return true;
}

qint64 totalBytes(bool withHostile)
{
    qint64 total = 0;
    for (const QByteArray &message : messages(withHostile))
        total += message.size();
    return total;
}

qint64 ourLeaves(const MIMEPart &part)
{
    if (!part.children.isEmpty()) {
        qint64 total = 0;
        for (const auto &child : part.children)
            total += ourLeaves(*child);
        return total;
    }
    if (part.contentType.startsWith(u"multipart/"))
        return 0;
    if (part.contentType.startsWith(u"text/"))
        return part.text().toUtf8().size();
    return part.decodedBody().size();
}

void BM_OurParser(benchmark::State &state)
{
    if (corpusMissing(state))
        return;
    const bool withHostile = state.range(0) == 1;
    for (auto _ : state) {
        for (const QByteArray &message : messages(withHostile))
            benchmark::DoNotOptimize(ourLeaves(MIMEParser::parse(message)));
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(withHostile));
    state.SetItemsProcessed(state.iterations() * messages(withHostile).size());
}
// Argument 1: every message; 0: without the hostile one.
BENCHMARK(BM_OurParser)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What synchronisation runs per message: the tree plus the choice of bodies and attachments.
void BM_OurParsedMessage(benchmark::State &state)
{
    if (corpusMissing(state))
        return;
    const bool withHostile = state.range(0) == 1;
    for (auto _ : state) {
        for (const QByteArray &message : messages(withHostile))
            benchmark::DoNotOptimize(ParsedMessage::from(message));
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(withHostile));
    state.SetItemsProcessed(state.iterations() * messages(withHostile).size());
}
BENCHMARK(BM_OurParsedMessage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

qint64 gmimeLeaves(GMimeObject *object)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        qint64 total = 0;
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i)
            total += gmimeLeaves(g_mime_multipart_get_part(multipart, i));
        return total;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return message && message->mime_part ? gmimeLeaves(message->mime_part) : 0;
    }
    if (!GMIME_IS_PART(object))
        return 0;
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object));
    if (!content)
        return 0;
    GMimeStream *out = g_mime_stream_mem_new();
    GMimeContentType *type = g_mime_object_get_content_type(object);
    const char *charset = type && g_mime_content_type_is_type(type, "text", "*")
        ? g_mime_object_get_content_type_parameter(object, "charset")
        : nullptr;
    // Text already in UTF-8 (or ASCII) needs no converter: opening an iconv converter per part is the
    // largest cost GMime has here, and a careful GMime user skips it, so GMime gets that shortcut.
    const bool needsConversion = charset && g_ascii_strcasecmp(charset, "utf-8") != 0
        && g_ascii_strcasecmp(charset, "us-ascii") != 0;
    if (type && g_mime_content_type_is_type(type, "text", "*") && needsConversion) {
        GMimeStream *filtered = g_mime_stream_filter_new(out);
        GMimeFilter *convert = g_mime_filter_charset_new(charset, "UTF-8");
        if (convert) {
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), convert);
            g_object_unref(convert);
        }
        g_mime_data_wrapper_write_to_stream(content, filtered);
        g_mime_stream_flush(filtered);
        g_object_unref(filtered);
    } else {
        g_mime_data_wrapper_write_to_stream(content, out);
    }
    const qint64 size = qint64(g_mime_stream_length(out));
    g_object_unref(out);
    return size;
}

// GMime's side of one message: parse it whole, then decode and convert every leaf.
qint64 gmimeMessageLeaves(const QByteArray &message)
{
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *parsed = g_mime_parser_construct_message(parser, nullptr);
    qint64 total = 0;
    if (parsed) {
        total = parsed->mime_part ? gmimeLeaves(parsed->mime_part) : 0;
        g_object_unref(parsed);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return total;
}

// glibc loads a converter module on iconv_open and unloads it when its last user closes it, so GMime's
// open-convert-close per part would load a shared object every time. A long-running client keeps the
// modules it has used loaded; holding one converter per charset of the corpus does the same here.
void keepConvertersLoaded()
{
    static const bool loaded = [] {
        for (const char *charset : {"iso-8859-1", "iso-8859-2", "iso-8859-3", "iso-8859-15", "koi8-r", "iso-2022-jp",
                                    "windows-1252", "us-ascii"}) {
            iconv_t converter = g_mime_iconv_open("UTF-8", charset);
            (void)converter;
        }
        return true;
    }();
    (void)loaded;
}

void BM_GMime(benchmark::State &state)
{
    if (corpusMissing(state))
        return;
    const bool withHostile = state.range(0) == 1;
    g_mime_init();
    keepConvertersLoaded();
    for (auto _ : state) {
        for (const QByteArray &message : messages(withHostile)) {
            benchmark::DoNotOptimize(gmimeMessageLeaves(message));
        }
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(withHostile));
    state.SetItemsProcessed(state.iterations() * messages(withHostile).size());
}
BENCHMARK(BM_GMime)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Transfer decoding alone, the step between the tree and the text: the corpus's samples of each encoding,
// the short quoted-printable one repeated to the others' size. GMime decodes through the filter its parts
// use, which also finds the uuencoded data's "begin" line.
struct EncodedSample {
    QByteArray bytes;
    const char *label;
    GMimeContentEncoding gmimeEncoding;
};

const EncodedSample &encodedSample(int which)
{
    static const QList<EncodedSample> samples = [] {
        const auto read = [](const char *name) {
            QFile file(benchCorpusFolder() + u"/gmime/encodings/"_qs + QLatin1StringView(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray qp = read("wikipedia.qp");
        return QList<EncodedSample> {
            {read("photo.b64"), "base64", GMIME_CONTENT_ENCODING_BASE64},
            {qp.repeated(qp.isEmpty() ? 0 : 176000 / qp.size()), "quoted-printable",
             GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE},
            {read("photo.uu"), "x-uuencode", GMIME_CONTENT_ENCODING_UUENCODE},
        };
    }();
    return samples.at(which);
}

void BM_OurTransferDecode(benchmark::State &state)
{
    if (corpusMissing(state))
        return;
    const EncodedSample &sample = encodedSample(int(state.range(0)));
    const QString label = QString::fromLatin1(sample.label);
    state.SetLabel(sample.label);
    for (auto _ : state)
        benchmark::DoNotOptimize(TransferEncoding::decode(sample.bytes, label).size());
    state.SetBytesProcessed(state.iterations() * sample.bytes.size());
}
// Argument 0: base64; 1: quoted-printable; 2: uuencode.
BENCHMARK(BM_OurTransferDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_GMimeTransferDecode(benchmark::State &state)
{
    if (corpusMissing(state))
        return;
    const EncodedSample &sample = encodedSample(int(state.range(0)));
    state.SetLabel(sample.label);
    g_mime_init();
    for (auto _ : state) {
        GMimeStream *in = g_mime_stream_mem_new_with_buffer(sample.bytes.constData(), size_t(sample.bytes.size()));
        GMimeDataWrapper *content = g_mime_data_wrapper_new_with_stream(in, sample.gmimeEncoding);
        GMimeStream *out = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(content, out);
        benchmark::DoNotOptimize(g_mime_stream_length(out));
        g_object_unref(out);
        g_object_unref(content);
        g_object_unref(in);
    }
    state.SetBytesProcessed(state.iterations() * sample.bytes.size());
}
BENCHMARK(BM_GMimeTransferDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A hostile message of 20 MB of delimiter lines: "--b" alone (argument 0), or each followed by a one-line
// part (argument 1). Bounded memory is the point; run one row under /usr/bin/time -v to read the peak.
const QByteArray &delimiterLines(bool withParts)
{
    static const auto make = [](bool parts) {
        constexpr qsizetype size = 20 * 1024 * 1024;
        const QByteArray unit = parts ? QByteArray("--b\nx\n") : QByteArray("--b\n");
        return "Content-Type: multipart/mixed; boundary=b\n\n" + unit.repeated(size / unit.size()) + "--b--\n";
    };
    static const QByteArray bare = make(false);
    static const QByteArray parted = make(true);
    return withParts ? parted : bare;
}

void BM_OurDelimiterLines(benchmark::State &state)
{
    const QByteArray &message = delimiterLines(state.range(0) == 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ourLeaves(MIMEParser::parse(message)));
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_OurDelimiterLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GMimeDelimiterLines(benchmark::State &state)
{
    const QByteArray &message = delimiterLines(state.range(0) == 1);
    g_mime_init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gmimeMessageLeaves(message));
    }
    state.SetBytesProcessed(state.iterations() * message.size());
}
BENCHMARK(BM_GMimeDelimiterLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
