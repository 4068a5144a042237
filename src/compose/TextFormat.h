#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextListFormat>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class TextView;

// Rich-text formatting applied to and read from a TextView. With text selected a command changes the
// selected text, as one undo step; with a caret it changes the typing format, which nothing records.
namespace TextFormat {

enum class Family { system, serif, mono };
// "System", "Serif" or "Monospaced": the title the menus show.
QString title(Family family);
std::optional<Family> familyFromTitle(const QString &title);
// In menu order.
inline constexpr Family families[] = { Family::system, Family::serif, Family::mono };

// The offered text colours and highlights; none stands for the default colour and for no highlight.
const QList<std::pair<QString, std::optional<QColor>>> &colours();
const QList<std::pair<QString, std::optional<QColor>>> &highlights();
// The offered sizes in points; 0 is the compose font size.
const QList<std::pair<QString, double>> &sizes();

enum class Trait { bold, italic };
enum class Line { underline, strikethrough };

void toggle(TextView &view, Trait trait);
void toggle(TextView &view, Line line);
// No colour is the default text colour: text without any colour, which follows light and dark.
void colour(TextView &view, const std::optional<QColor> &colour);
void highlight(TextView &view, const std::optional<QColor> &colour);
// 0 points is the compose font size.
void size(TextView &view, double points);
// Keeps size, bold and italic.
void family(TextView &view, Family family);
// Sets the alignment of the paragraphs the selection touches and of the typing format.
void align(TextView &view, Qt::Alignment alignment);
// Makes the paragraphs a list with literal markers (QTextListFormat::ListDisc or ListDecimal) as one undo
// step, or ends the list they are in (the markers stay text).
void list(TextView &view, QTextListFormat::Style marker);
// Return in a list item: a new item with its marker after the caret's place (never inside the marker),
// or, on an item holding nothing but its marker, the end of the list there. False outside a list, where
// the edit breaks the paragraph itself.
bool newParagraph(TextView &view);
// Links the selection to the address typed, or inserts the typed text as a link at the caret. An address
// without a scheme gets "mailto:" when it looks like one, else "https://". False for an address that does
// not parse or whose scheme is not http, https or mailto (the caller signals it); true otherwise, also when
// nothing was typed.
bool addLink(TextView &view, const QString &typed);
// Inserts the picture at `path` in place of the selection, shown at most 480 points wide. False when it
// cannot be read.
bool insertPicture(TextView &view, const QString &path);
// The same for a picture already in memory (pasted image data). False for a null image.
bool insertPicture(TextView &view, const QImage &picture);
// Removes character formatting; paragraph formatting, links and pictures stay.
void clear(TextView &view);

bool has(const TextView &view, Trait trait);
Family family(const QTextCharFormat &format);
Family currentFamily(const TextView &view);
// No alignment flag is the natural alignment.
Qt::Alignment currentAlignment(const TextView &view);
bool isBold(const QTextCharFormat &format);
bool isUnderlined(const QTextCharFormat &format);

// The character format at the selection: of its first character, or the typing format at a caret.
QTextCharFormat current(const TextView &view);
// Applies `change` to each run of the selection, or to the typing format at a caret.
void edit(TextView &view, const std::function<void(QTextCharFormat &)> &change);

}
