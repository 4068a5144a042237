/*
 * Checks summary highlighting and the translation helpers, reporting each result through
 * DeepTest::check. summaryHighlights cuts a fixed sentence into the spans HighlightedSummary gives
 * and looks for each expected piece. translationPieces covers the language list and its lookups,
 * AITranslator's parsing, batching, masking and prompt building, and then the flag of each
 * language. The printed helpers format values the way the platform prints them. They are called
 * only inside detail lambdas, so the formatting happens only when a check fails.
 */
#include "DeepTest.h"

#include "AITranslator.h"
#include "HighlightedSummary.h"
#include "TranslateLanguages.h"

#include <QSet>

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// Wraps the text in double quotes without escaping any quote inside it.
QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Lists in a detail read as the platform prints them: ["a", nil], [[0, 1], [2]].
QString printed(const QStringList &texts)
{
    QStringList items;
    for (const QString &text : texts)
        items << quoted(text);
    return u'[' + items.join(u", "_qs) + u']';
}

// Each present line prints as Optional("text") and each absent one as nil, so a gap left by parse
// can be seen in the detail.
QString printed(const AITranslator::Result &lines)
{
    QStringList items;
    for (const std::optional<QString> &line : lines)
        items << (line ? u"Optional("_qs + quoted(*line) + u')' : u"nil"_qs);
    return u'[' + items.join(u", "_qs) + u']';
}

// Prints a nested list of indices, for example {{0, 1}, {6}} becomes [[0, 1], [6]].
QString printed(const QList<QList<int>> &groups)
{
    QStringList items;
    for (const QList<int> &group : groups) {
        QStringList numbers;
        for (const int index : group)
            numbers << QString::number(index);
        items << u'[' + numbers.join(u", "_qs) + u']';
    }
    return u'[' + items.join(u", "_qs) + u']';
}

// Regional indicators start at U+1F1E6; anything else in a flag must be an emoji of its own (the globe).
bool isFlag(const QString &flag)
{
    // Converts to UCS-4 so each flag emoji, which lies outside the BMP and takes surrogate pairs
    // in UTF-16, is one scalar per element.
    const QList<uint> scalars = flag.toUcs4();
    // An empty string is never a flag; otherwise each scalar must be at or above U+1F1E6 or carry
    // ICU's Emoji property.
    return !scalars.isEmpty() && std::all_of(scalars.cbegin(), scalars.cend(), [](uint scalar) {
        return scalar >= 0x1F1E6 || u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI);
    });
}

} // namespace

// Which pieces of a summary sentence the card colours: two dates, a weekday, an amount, a time and the
// people, each once.
void DeepTest::summaryHighlights()
{
    const QString first = u"Priya"_qs, second = u"Tom"_qs;
    const QString sentence = u"Two-factor sign-in starts 12 December 2026 (mail sent 5 December 2026). "_qs + first
        + u"'s kit is ready by Thursday; "_qs + second + u" owes $27.40 by 5 PM."_qs;
    QStringList pieces;
    // spans returns start and length pairs into the sentence; each is copied out as its own piece
    // of text.
    for (const auto &[start, length] : HighlightedSummary::spans(sentence, {first, second}))
        pieces << sentence.mid(start, length);
    // Captures the pieces by copy, so the detail joins them with " | " when any check below fails.
    const auto shown = [pieces] { return pieces.join(u" | "_qs); };
    for (const QString &expected : {u"12 December 2026"_qs, u"5 December 2026"_qs, u"Thursday"_qs, u"$27.40"_qs,
                                    u"5 PM"_qs, first, second}) {
        // Containment rather than equality: a span wider than the expected text still passes, as
        // long as some piece includes it.
        check(u"Summary highlights “"_qs + expected + u"”"_qs,
              std::any_of(pieces.cbegin(), pieces.cend(), [&](const QString &piece) { return piece.contains(expected); }),
              shown);
    }
    // Overlap is judged by duplicates: the set is smaller than the list only when two spans cut
    // identical text.
    check(u"Highlights don't overlap"_qs, QSet<QString>(pieces.cbegin(), pieces.cend()).size() == pieces.size(), shown);
}

// The languages offered and how they are looked up, and the pieces of the line-by-line translator:
// reading numbered answers, cutting long mail into requests, keeping links and amounts out of the
// text sent, the numbered prompt; then the flags shown beside each language.
void DeepTest::translationPieces()
{
    QStringList codes;
    for (const TranslateLanguage &language : TranslateLanguages::all())
        codes << language.code;
    // The detail gives the actual number of languages found.
    check(u"At least 15 languages to translate into"_qs, codes.size() >= 15,
          [=] { return QString::number(codes.size()); });
    for (const QString &code : {u"en"_qs, u"hi"_qs, u"hinglish"_qs, u"ar"_qs, u"zh-Hans"_qs, u"tr"_qs, u"es"_qs,
                                u"fr"_qs, u"de"_qs, u"ja"_qs, u"ru"_qs})
        check(u"Translate offers "_qs + code, codes.contains(code));

    using TranslateLanguages::isAlready;
    using TranslateLanguages::language;
    check(u"Hinglish goes to the AI"_qs, !language(u"hinglish"_qs).onMac);
    // Looking up the code "zh" must resolve to the entry whose code is "zh-Hans".
    check(u"An old “zh” setting means Chinese"_qs, language(u"zh"_qs).code == u"zh-Hans");
    check(u"An English mail is already in English"_qs, isAlready(u"en"_qs, language(u"en"_qs)));
    // isAlready compares the mail's language with the target entry, so an English mail is still
    // sent for translation into Hinglish.
    check(u"An English mail still goes into Hinglish"_qs, !isAlready(u"en"_qs, language(u"hinglish"_qs)));
    check(u"A Hindi mail is already in Hindi"_qs, isAlready(u"hi"_qs, language(u"hi"_qs)));

    const QString greeting = u"Hola Lucía,"_qs;
    const AITranslator::Result placed = AITranslator::parse(
        u"[1] "_qs + greeting + u"\n[3] El total fue $27.40.\nNote: done\n[2] Tu pedido ha sido enviado.\n[9] extra"_qs, 3);
    check(u"Numbered lines come back in their places"_qs,
          placed == AITranslator::Result{greeting, u"Tu pedido ha sido enviado."_qs, u"El total fue $27.40."_qs},
          [=] { return printed(placed); });
    // With [2] absent from the answer, index 1 stays nullopt rather than becoming an empty string.
    const AITranslator::Result gap = AITranslator::parse(u"[1] Uno\n[3] Tres"_qs, 3);
    check(u"A missing line stays as it was"_qs, gap == AITranslator::Result{u"Uno"_qs, std::nullopt, u"Tres"_qs},
          [=] { return printed(gap); });
    // Seven 500-character lines under a 1400 budget give two per batch, since 1000 fits and 1500
    // does not, leaving the seventh alone: {0,1},{2,3},{4,5},{6}.
    const QList<QList<int>> batches = AITranslator::chunks(QStringList(7, QString(500, u'a')), 1400);
    check(u"Long mail goes in pieces under the budget"_qs, batches == QList<QList<int>>{{0, 1}, {2, 3}, {4, 5}, {6}},
          [=] { return printed(batches); });

    const QString link = u"https://tarnwell.example/t?id=9"_qs, bare = u"tarnwell.example/track"_qs,
                  help = u"help@tarnwell.example"_qs;
    // mask returns the text to send, with pieces taken out, and the pieces themselves in the order
    // they appear.
    const std::pair<QString, QStringList> masking =
        AITranslator::mask(u"Total $27.40 for order #4821, see "_qs + link + u" or "_qs + bare + u", mail "_qs + help);
    const QStringList &kept = masking.second;
    check(u"Links, amounts and order numbers are kept aside"_qs,
          kept == QStringList{u"$27.40"_qs, u"#4821"_qs, link, bare, help},
          [=] { return printed(masking.second) + u" · "_qs + masking.first; });
    // Stands in for a translated answer with numbered placeholders; {k} is replaced by kept[k-1],
    // so numbering starts at 1.
    QString putBack = u"Kul {1}, order {2}: {3} ya {4}, mail {5}"_qs;
    for (qsizetype k = kept.size(); k >= 1; --k)
        putBack.replace(u'{' + QString::number(k) + u'}', kept[k - 1]);
    check(u"…and put back after"_qs,
          putBack == u"Kul $27.40, order #4821: "_qs + link + u" ya "_qs + bare + u", mail "_qs + help);
    // The second argument picks lines by index and numbers them from 1; a newline inside a line
    // becomes a space.
    check(u"A line's breaks don't split it"_qs,
          AITranslator::prompt({u"a\nb"_qs, u"c"_qs}, {0, 1}) == u"[1] a b\n[2] c");

    QStringList flagless;
    // Collects the codes whose flag fails isFlag, so the detail names every offender.
    for (const TranslateLanguage &listed : TranslateLanguages::all()) {
        if (!isFlag(listed.flag))
            flagless << listed.code;
    }
    check(u"Every language has a flag"_qs, flagless.isEmpty(), [=] { return flagless.join(u", "_qs); });
    check(u"Turkish shows the Turkish flag"_qs, language(u"tr"_qs).flag == u"🇹🇷");
    check(u"Hinglish shows India's flag"_qs, language(u"hinglish"_qs).flag == u"🇮🇳");
    // "sw" is not in the list, so the lookup falls back to the globe.
    check(u"An unlisted language gets a globe"_qs, language(u"sw"_qs).flag == u"🌐");
}
