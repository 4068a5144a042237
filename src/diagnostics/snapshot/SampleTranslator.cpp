#include "SampleTranslator.h"

#include <QList>

#include <utility>

namespace SampleTranslator {

namespace {

// The sample mail's own sentences (the Spanish dinner invitation) and their English.
const QList<std::pair<QString, QString>> &table()
{
    static const QList<std::pair<QString, QString>> rows{
        {u"Cena del sábado"_qs, u"Saturday dinner"_qs},
        {u"¡Hola!"_qs, u"Hi!"_qs},
        {u"Hemos reservado una mesa para ocho el sábado a las nueve en el restaurante de la plaza."_qs,
         u"We've booked a table for eight on Saturday at nine at the restaurant on the square."_qs},
        {u"¿Puedes traer el postre?"_qs, u"Can you bring dessert?"_qs},
        {u"Marta no para de hablar de tu tarta de queso."_qs, u"Marta can't stop talking about your cheesecake."_qs},
        {u"Un abrazo,"_qs, u"Hugs,"_qs},
    };
    return rows;
}

// Each known sentence in `text` replaced; none when it holds none.
std::optional<QString> replaced(QString text)
{
    bool known = false;
    for (const auto &[spanish, english] : table()) {
        if (text.contains(spanish)) {
            text.replace(spanish, english);
            known = true;
        }
    }
    return known ? std::optional(text) : std::nullopt;
}

} // namespace

std::optional<QString> english(const QString &piece)
{
    // A page may break a sentence over lines; it then matches with its white space folded.
    if (std::optional<QString> text = replaced(piece))
        return text;
    return replaced(piece.simplified());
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
