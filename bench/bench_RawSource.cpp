#include "GuiBenchmarks.h"
#include "RawSourceModel.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

// What opening the source window costs on the largest source it shows: the text made from the bytes,
// then the layout of the one piece that fills the window. Scrolling lays out one more piece at a time,
// so a piece must fit well inside a frame (16 ms).

namespace {

// A message with a large attachment: headers, then base64 lines to well past the limit.
QByteArray largeSource()
{
    QByteArray source = "From: Ada <ada@bench.example>\r\nSubject: Photos\r\nContent-Type: multipart/mixed; "
                        "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray line = QByteArray(57, '\x5a').toBase64() + "\r\n";
    while (source.size() < 3'000'000)
        source += line;
    return source;
}

void BM_ModelOfLargestSource(benchmark::State &state)
{
    const QByteArray source = largeSource();
    for (auto _ : state) {
        RawSourceModel model(u"Photos"_qs, source);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelOfLargestSource)->Unit(benchmark::kMillisecond);

void BM_LayOutOnePiece(benchmark::State &state)
{
    const RawSourceModel model(u"Photos"_qs, largeSource());
    const QString piece = model.data(model.index(1), RawSourceModel::PieceRole).toString();
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(RawSourceModel::font());
        document.setPlainText(piece);
        // The window's text width: 760 less the insets.
        document.setTextWidth(736);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_LayOutOnePiece)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
