#include "SampleTranslator.h"

#include <QHash>

namespace SampleTranslator {

namespace {

// Keyed by the sample mail's own text (the Spanish dinner invitation), trimmed.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> rows{
        {u"Cena del sábado"_qs, u"Saturday dinner"_qs},
        {u"¡Hola! Hemos reservado una mesa para ocho el sábado a las nueve en el restaurante de la plaza. "
         u"¿Puedes traer el postre? Marta no para de hablar de tu tarta de queso."_qs,
         u"Hi! We've booked a table for eight on Saturday at nine at the restaurant on the square. Can you "
         u"bring dessert? Marta can't stop talking about your cheesecake."_qs},
        {u"Un abrazo,"_qs, u"Hugs,"_qs},
    };
    return rows;
}

} // namespace

std::optional<QString> english(const QString &piece)
{
    // A page may hold a plain-text mail as one piece; its lines are translated one by one.
    QStringList lines = piece.split(u'\n');
    bool known = false;
    for (QString &line : lines) {
        const QString core = line.trimmed();
        const auto found = table().constFind(core);
        if (core.isEmpty() || found == table().cend())
            continue;
        const qsizetype start = line.indexOf(core);
        line = line.left(start) + *found + line.mid(start + core.size());
        known = true;
    }
    if (!known)
        return std::nullopt;
    return lines.join(u'\n');
}

QCoro::Task<QList<DeviceTranslator::Response>> translations(QList<DeviceTranslator::Request> requests,
                                                            std::optional<QString>, QString target)
{
    QList<DeviceTranslator::Response> responses;
    if (target != u"en")
        co_return responses;
    for (const DeviceTranslator::Request &request : std::as_const(requests)) {
        if (const std::optional<QString> text = english(request.sourceText))
            responses.append({request.clientIdentifier, *text});
    }
    co_return responses;
}

} // namespace SampleTranslator
