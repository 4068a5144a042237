#pragma once

#include <QByteArrayView>

// Line ends in mail bytes, shared by the header splitter, the multipart splitter and the field parser so
// that all three cut lines at the same places. LF, CR LF, a lone CR, and CR CR LF (CR LF text passed once
// more through a converter that turned LF into CR LF) each end one line.
namespace LineBreak {

// The length of the line end that starts at `at`, 0 when none does.
qsizetype lengthAt(QByteArrayView data, qsizetype at);

// The length of the line end that ends right before `end`, 0 when none does.
qsizetype lengthBefore(QByteArrayView data, qsizetype end);

// The offset of the next line end at or after `from`, or the size of the data.
qsizetype find(QByteArrayView data, qsizetype from);

// Whether `at` begins a line: the start of the data or right after a line end.
bool isLineStart(QByteArrayView data, qsizetype at);

} // namespace LineBreak
