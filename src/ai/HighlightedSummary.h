#pragma once

#include "MessageSummary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

class MailStore;

// The facts a reader scans an AI summary for, to be coloured: the people of the conversation, dates
// and days, times of day and money amounts. Pure text work; the card that shows the summary draws it.
namespace HighlightedSummary {

// Start and length in UTF-16 units of the summary.
using Span = std::pair<qsizetype, qsizetype>;

// The participants' names worth colouring (and first names of three or more characters), longest
// first; never the user's own addresses, never a name that holds an address.
QStringList names(const QList<MessageSummary> &messages, const MailStore &store);
// The ranges to colour, earliest first and never overlapping: of two overlapping candidates the longer
// wins, of equally long ones the earlier source (dates, days, times, amounts, then names).
QList<Span> spans(const QString &text, const QStringList &names);
// The colour of the span at `index` of `spans`, as 0xRRGGBB; four colours in turn.
std::uint32_t color(qsizetype index);

} // namespace HighlightedSummary
