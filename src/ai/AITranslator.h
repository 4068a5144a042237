#pragma once

#include "TranslateLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

class MailStore;

// Translates a message's text pieces line by line through the chosen model, one request at a time,
// with links, addresses, amounts and codes replaced by placeholders the model copies unchanged.
namespace AITranslator {

using Result = QList<std::optional<QString>>;

// Characters per request; the on-device model's context is small.
inline constexpr qsizetype budget = 6000;
inline constexpr qsizetype appleBudget = 1400;

// One entry per text, none where no translation came back. `progress` gets the whole result after each
// answered request. Throws the last request's error when nothing was translated, AIError::empty when
// there is nothing to translate or no answer was usable, AICancelled when stopped between requests.
QCoro::Task<Result> translate(QStringList texts, TranslateLanguage language, MailStore &store,
                              std::function<void(const Result &)> progress, std::stop_token stop = {});

// The text with each protected piece replaced by "{k}", and the pieces in order.
std::pair<QString, QStringList> mask(const QString &text);
QString unmask(QString text, const QStringList &pieces);
// Consecutive texts grouped into requests of at most `budget` characters; a longer text goes alone.
QList<QList<int>> chunks(const QStringList &texts, qsizetype budget);
QString prompt(const QStringList &texts, const QList<int> &indexes);
// The numbered lines of an answer: entry k-1 for "[k] …"; the first line of each number counts.
Result parse(const QString &answer, int count);

} // namespace AITranslator
