#include "Charset.h"

#include "Graphemes.h"

#include <QHash>
#include <QStringDecoder>

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace {

// Labels mail writes for which a plain registry lookup gives the wrong converter: US-ASCII mail is
// routinely 8-bit UTF-8, ISO-8859-1 mail routinely holds Windows-1252 quotes, and the Korean labels
// name the Microsoft superset (strict EUC-KR rejects the extension bytes real Korean mail uses).
struct Alias {
    const char16_t *label;
    const char *name;
};
constexpr Alias aliases[] = {
    {u"utf8", "UTF-8"},
    {u"utf-8", "UTF-8"},
    {u"unicode-1-1-utf-8", "UTF-8"},
    {u"us-ascii", "UTF-8"},
    {u"ascii", "UTF-8"},
    {u"ansi_x3.4-1968", "UTF-8"},
    {u"646", "UTF-8"},
    {u"iso-8859-1", "windows-1252"},
    {u"latin1", "windows-1252"},
    {u"iso8859-1", "windows-1252"},
    {u"l1", "windows-1252"},
    {u"gb2312", "gb18030"},
    {u"gbk", "gb18030"},
    {u"x-gbk", "gb18030"},
    {u"cp936", "gb18030"},
    {u"euc-cn", "gb18030"},
    {u"ks_c_5601-1987", "windows-949"},
    {u"ks_c_5601", "windows-949"},
    {u"cp949", "windows-949"},
    {u"uhc", "windows-949"},
    {u"x-sjis", "shift_jis"},
    {u"sjis", "shift_jis"},
    {u"shift-jis", "shift_jis"},
    {u"ms_kanji", "shift_jis"},
    {u"cp932", "shift_jis"},
    {u"windows-31j", "shift_jis"},
    {u"utf-16", "UTF-16"},
};

// Labels are at most a few dozen characters; anything longer is not a charset name.
constexpr qsizetype maxLabelLength = 64;

bool isLabelPadding(QChar c)
{
    return c == u'"' || c == u'\'' || c == u' ';
}

QString normalisedLabel(const QString &label)
{
    qsizetype start = 0;
    qsizetype end = label.size();
    while (start < end && isLabelPadding(label[start]))
        ++start;
    while (end > start && isLabelPadding(label[end - 1]))
        --end;
    return label.mid(start, end - start).toLower();
}

struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The registry's canonical converter name, preferring the IANA and MIME name tables.
std::optional<QString> registryName(const QString &label)
{
    const QByteArray name = label.toLatin1();
    if (name.isEmpty() || label.size() > maxLabelLength)
        return std::nullopt;
    for (const char *c = name.constData(); *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x21 || byte > 0x7E)
            return std::nullopt;
    }
    for (const char *standard : {"IANA", "MIME"}) {
        UErrorCode status = U_ZERO_ERROR;
        const char *canonical = ucnv_getCanonicalName(name.constData(), standard, &status);
        if (U_SUCCESS(status) && canonical && *canonical)
            return QString::fromLatin1(canonical);
    }
    UErrorCode status = U_ZERO_ERROR;
    const char *canonical = ucnv_getAlias(name.constData(), 0, &status);
    if (U_SUCCESS(status) && canonical && *canonical)
        return QString::fromLatin1(canonical);
    return std::nullopt;
}

// Converters are not thread-safe and opening one costs a table lookup; each thread keeps the ones
// it used. The set of names mail uses is small, so the cache stays small.
UConverter *converter(const QString &name)
{
    thread_local QHash<QString, std::shared_ptr<UConverter>> converters;
    auto it = converters.constFind(name);
    if (it != converters.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr opened(ucnv_open(name.toLatin1().constData(), &status));
    if (U_FAILURE(status))
        opened.reset();
    if (opened) {
        status = U_ZERO_ERROR;
        ucnv_setToUCallBack(opened.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status))
            opened.reset();
    }
    std::shared_ptr<UConverter> shared(opened.release(), ConverterCloser());
    converters.insert(name, shared);
    return shared.get();
}

// Nothing when the bytes hold an invalid or unmapped sequence under the converter.
std::optional<QString> decodeStrictly(const QByteArray &bytes, const QString &name)
{
    if (name == u"UTF-8") {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    UConverter *cnv = converter(name);
    if (!cnv)
        return std::nullopt;
    ucnv_reset(cnv);
    // Most converters yield at most one UTF-16 unit per byte; the loop grows the buffer for the rest.
    QString text(bytes.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    const char *source = bytes.constData();
    const char *const sourceEnd = source + bytes.size();
    for (;;) {
        UChar *const targetStart = reinterpret_cast<UChar *>(text.data());
        UChar *target = targetStart + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(cnv, &target, targetStart + text.size(), &source, sourceEnd, nullptr, true, &status);
        written = target - targetStart;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() * 2);
            continue;
        }
        if (U_FAILURE(status)) {
            ucnv_reset(cnv);
            return std::nullopt;
        }
        break;
    }
    text.truncate(written);
    return text;
}

QString windows1252OrRepaired(const QByteArray &bytes, const QString &repaired)
{
    return decodeStrictly(bytes, u"windows-1252"_qs).value_or(repaired);
}

std::optional<QString> resolvedName(const QString &label)
{
    const QString key = normalisedLabel(label);
    if (key.isEmpty())
        return std::nullopt;
    for (const Alias &alias : aliases) {
        if (key == QStringView(alias.label))
            return registryName(QString::fromLatin1(alias.name));
    }
    return registryName(key);
}

// Labels each thread keeps resolved: mail repeats a handful of them, and resolving one walks ICU's alias
// tables. They come from mail, so past this many the table starts afresh.
constexpr qsizetype maxResolvedLabels = 64;

} // namespace

namespace Charset {

std::optional<QString> encoding(const QString &label)
{
    if (label.isNull())
        return std::nullopt;
    thread_local QHash<QString, std::optional<QString>> resolved;
    if (const auto found = resolved.constFind(label); found != resolved.cend())
        return *found;
    if (resolved.size() >= maxResolvedLabels)
        resolved.clear();
    std::optional<QString> name = resolvedName(label);
    resolved.insert(label, name);
    return name;
}

QString decode(const QByteArray &bytes, const QString &label)
{
    if (const std::optional<QString> name = encoding(label)) {
        if (std::optional<QString> text = decodeStrictly(bytes, *name))
            return *text;
    }
    if (std::optional<QString> text = decodeStrictly(bytes, u"UTF-8"_qs))
        return *text;

    const QString repaired = QString::fromUtf8(bytes);
    const qsizetype bad = repaired.count(QChar::ReplacementCharacter);
    // Characters never outnumber UTF-16 units, so the costly count is needed only when the units allow it.
    if (bad * 50 < repaired.size() && bad * 50 < std::max<qsizetype>(1, Graphemes::count(repaired)))
        return repaired;
    return windows1252OrRepaired(bytes, repaired);
}

} // namespace Charset
