#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// An ICU regular expression over QString's UTF-16: look-around, \p{L}, Unicode-aware \d \w \b, and "(?i)"
// case folding. Positions are UTF-16 units. Compile once and keep it (`static const Regex`): a compiled
// pattern is immutable and may be shared by threads; each match call uses a matcher of its own.
class Regex
{
public:
    enum Flag { NoFlags = 0, CaseInsensitive = 1, DotMatchesAll = 2, Multiline = 4 };

    struct Match {
        // Start and length of the whole match (group 0) and of each capture group; a group that did not
        // take part has start -1.
        QList<std::pair<qsizetype, qsizetype>> spans;
        QStringList texts;

        qsizetype start(int group = 0) const { return spans.value(group, {-1, 0}).first; }
        qsizetype length(int group = 0) const { return spans.value(group, {-1, 0}).second; }
        qsizetype end(int group = 0) const { return start(group) + length(group); }
        QString captured(int group = 0) const { return texts.value(group); }
    };

    explicit Regex(const QString &pattern, int flags = NoFlags);
    ~Regex();
    Regex(Regex &&) noexcept;
    Regex &operator=(Regex &&) noexcept;

    // False when the pattern did not compile; such a regex never matches.
    bool isValid() const { return m_pattern != nullptr; }
    QString pattern() const { return m_source; }

    std::optional<Match> match(QStringView text, qsizetype from = 0) const;
    QList<Match> matchAll(QStringView text) const;
    bool contains(QStringView text) const;
    // True when the pattern matches the whole text.
    bool matchesWhole(QStringView text) const;
    // Replaces every match; "$1" in `replacement` names a group, as in ICU.
    QString replaceAll(QStringView text, const QString &replacement) const;

private:
    QString m_source;
    std::unique_ptr<icu::RegexPattern> m_pattern;
};
