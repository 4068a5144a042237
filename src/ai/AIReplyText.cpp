#include "AIReplyText.h"

#include "MailStoreView.h"
#include "Regex.h"
#include "UnicodeText.h"

#include <QSet>

namespace {

const QStringList &weekdays()
{
    static const QStringList days{u"monday"_qs, u"tuesday"_qs,  u"wednesday"_qs, u"thursday"_qs,
                                  u"friday"_qs, u"saturday"_qs, u"sunday"_qs};
    return days;
}

// The leading and trailing blanks belong to the phrases: " hey " must not match "they".
const QStringList &greetingPhrases()
{
    static const QStringList phrases{u" greet"_qs,      u" hello"_qs,        u" say hi"_qs,      u" hi to"_qs,
                                     u" wish "_qs,      u" namaste"_qs,      u" salam"_qs,       u" hey "_qs,
                                     u" kaise ho"_qs,   u" kaisa hai"_qs,    u" haal"_qs,        u" hal chal"_qs,
                                     u" check in on"_qs, u" catch up"_qs,    u" how they are"_qs, u" how he is"_qs,
                                     u" how she is"_qs, u" how are you"_qs};
    return phrases;
}

const QStringList &signOffs()
{
    static const QStringList formulas{u"best"_qs,         u"best regards"_qs, u"regards"_qs,    u"kind regards"_qs,
                                      u"warm regards"_qs, u"thanks"_qs,       u"thank you"_qs,  u"cheers"_qs,
                                      u"sincerely"_qs,    u"all the best"_qs, u"take care"_qs,  u"warmly"_qs,
                                      u"best wishes"_qs,  u"many thanks"_qs,  u"talk soon"_qs};
    return formulas;
}

// A note longer than this asks for more than a hello.
constexpr qsizetype greetingNoteWords = 9;
// A last line of more words is a sentence, not a name under a sign-off.
constexpr qsizetype signatureNameWords = 3;
constexpr qsizetype namedSenders = 3;

QSet<QString> weekdaysIn(const QString &text)
{
    QSet<QString> found;
    QString word;
    const QString lowered = text.toLower();
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        if (i < lowered.size() && lowered[i].isLetter()) {
            word += lowered[i];
            continue;
        }
        if (weekdays().contains(word))
            found.insert(word);
        word.clear();
    }
    return found;
}

QString withoutPunctuation(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto mark = [](QChar c) { return c == u'.' || c == u',' || c == u'!'; };
    while (start < end && mark(line[start]))
        ++start;
    while (end > start && mark(line[end - 1]))
        --end;
    return line.mid(start, end - start);
}

void dropTrailingEmpty(QStringList &lines)
{
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
}

} // namespace

bool AIReplyText::keepsRequestedDay(const QString &draft, const QString &instruction)
{
    const QSet<QString> asked = weekdaysIn(instruction);
    if (asked.size() != 1)
        return true;
    return weekdaysIn(draft) == asked;
}

bool AIReplyText::isGreetingNote(const QString &note)
{
    const QString padded = u' ' + note.toLower() + u' ';
    const bool greets = std::any_of(greetingPhrases().cbegin(), greetingPhrases().cend(),
                                    [&](const QString &phrase) { return padded.contains(phrase); });
    return greets && note.split(u' ', Qt::SkipEmptyParts).size() < greetingNoteWords;
}

QString AIReplyText::stripSignOff(const QString &text, const QStringList &names)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        lines << UnicodeText::trimmedSpaces(line);
    dropTrailingEmpty(lines);
    QSet<QString> known;
    for (const QString &name : names) {
        const QString cleaned = UnicodeText::trimmedSpaces(name.toLower());
        if (!cleaned.isEmpty())
            known.insert(cleaned);
    }
    if (lines.size() >= 2 && known.contains(withoutPunctuation(lines.last().toLower()))) {
        lines.removeLast();
        dropTrailingEmpty(lines);
    }
    for (const qsizetype block : {2, 1}) {
        if (lines.size() <= block)
            continue;
        const QString candidate = withoutPunctuation(UnicodeText::trimmedSpaces(lines[lines.size() - block]).toLower());
        if (block == 2 && lines.last().split(u' ', Qt::SkipEmptyParts).size() > signatureNameWords)
            continue;
        if (signOffs().contains(candidate)) {
            lines.resize(lines.size() - block);
            dropTrailingEmpty(lines);
            break;
        }
    }
    return lines.join(u'\n');
}

QString AIReplyText::withoutSubjectLine(const QString &answer)
{
    // Only the first line: "^" without the multi-line flag anchors at the start of the answer. Answers
    // arrive trimmed, so a lone subject line has no line break after it and must go too.
    static const Regex subjectLine(uR"((?i)^subject:[^\n]*(?:\n[\s\n]*|$))"_qs);
    const std::optional<Regex::Match> match = subjectLine.match(answer);
    if (!match)
        return answer;
    return answer.mid(match->end());
}

QString AIReplyText::factualReply(const QString &action, const QStringList &ids, const MailStoreView &store)
{
    QList<const MessageSummary *> found;
    for (const QString &id : ids) {
        const auto message = store.messages().constFind(id);
        if (message != store.messages().cend())
            found.append(&*message);
    }
    if (found.isEmpty())
        return u"I couldn't find any mail that matches."_qs;
    QStringList senders;
    for (const MessageSummary *message : found) {
        const QString name = message->from.name.isEmpty() ? message->from.email.section(u'@', 0, 0) : message->from.name;
        if (!senders.contains(name))
            senders << name;
    }
    std::sort(senders.begin(), senders.end());
    const QString names = senders.mid(0, namedSenders).join(u", "_qs);
    const QString count = QString::number(found.size());
    const QString messages = found.size() == 1 ? u" message from "_qs : u" messages from "_qs;
    if (action == u"archive")
        return u"Archived "_qs + count + messages + names + u'.';
    if (action == u"mark_read")
        return u"Marked "_qs + count + messages + names + u" as read."_qs;
    if (action == u"star")
        return u"Starred "_qs + count + messages + names + u'.';
    if (action == u"trash")
        return u"Moved "_qs + count + messages + names + u" to the Trash."_qs;
    if (found.size() == 1)
        return u"Found one: “"_qs + found.first()->subject + u"” from "_qs + found.first()->from.display() + u'.';
    return u"Found "_qs + count + u" messages, from "_qs + names + u'.';
}
