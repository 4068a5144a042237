/*
 * Backs the Reading and Composing panes. Titles and stepper bounds are static lookups keyed by
 * field name, and one table feeds stepperLow, stepperHigh and step, so all three agree. step
 * writes the font size directly as a double; it writes the hour fields through the SettingsField
 * table and setValue. translationChoices joins the listed languages with the stored code.
 */
#include "ReadingController.h"

#include "AppSettings.h"
#include "CaseTitle.h"
#include "SettingsField.h"
#include "TranslateLanguages.h"

#include <cmath>

namespace {

// These bounds are doubles, so a fractional stored size clamps without conversion; the stepper
// table truncates them to int.
constexpr double minFontSize = 11;
constexpr double maxFontSize = 20;

} // namespace

std::optional<ReadingController::Stepper> ReadingController::stepper(QStringView key)
{
    if (key == u"laterTodayHours")
        return Stepper{1, 8};
    if (key == u"eveningHour")
        return Stepper{15, 23};
    if (key == u"morningHour")
        return Stepper{5, 12};
    if (key == u"composeFontSize")
        return Stepper{int(minFontSize), int(maxFontSize)};
    return std::nullopt;
}

int ReadingController::stepperLow(const QString &key)
{
    // An unknown key gives 0 for both bounds.
    return stepper(key).value_or(Stepper{0, 0}).low;
}

int ReadingController::stepperHigh(const QString &key)
{
    return stepper(key).value_or(Stepper{0, 0}).high;
}

QString ReadingController::stepperLabel(const QString &key, double value)
{
    // A font size shows its whole points, the fraction dropped.
    const QString number = QString::number(qlonglong(std::trunc(value)));
    if (key == u"laterTodayHours")
        return number + u" hours"_qs;
    if (key == u"composeFontSize")
        return number + u" pt"_qs;
    // Every other key, unknown ones included, gets the hour form.
    return number + u":00"_qs;
}

QString ReadingController::markReadTitle(int policy)
{
    return caseTitle<MarkReadPolicy>(
        policy, {u"When I open them", u"After two seconds", u"When I move to another message", u"Never"});
}

QString ReadingController::undoSendTitle(int seconds)
{
    // For example, 0 gives "Off" and 5 gives "5 s".
    return seconds == 0 ? u"Off"_qs : QString::number(seconds) + u" s"_qs;
}

QString ReadingController::quickReplyTitle(int target)
{
    // Any number other than the everyone case, even one out of range, is titled as the sender.
    return QuickReplyTarget(target) == QuickReplyTarget::everyone ? u"Everyone on the message"_qs : u"The sender"_qs;
}

QVariantList ReadingController::translationChoices() const
{
    QStringList codes;
    for (const TranslateLanguage &language : TranslateLanguages::all())
        codes.append(language.code);
    // The stored code is appended when it is not listed, so the current choice always appears in
    // the menu.
    if (!codes.contains(settings().translateTo))
        codes.append(settings().translateTo);
    QVariantList choices;
    for (const QString &code : std::as_const(codes)) {
        const TranslateLanguage language = TranslateLanguages::language(code);
        // detail is empty when the native name equals the English one, so the row shows the name
        // only once.
        choices.append(QVariantMap{{u"code"_qs, code},
                                   {u"title"_qs, language.name},
                                   {u"detail"_qs, language.native == language.name ? QString() : language.native},
                                   {u"flag"_qs, language.flag}});
    }
    return choices;
}

QString ReadingController::translateTo() const
{
    return settings().translateTo;
}

QStringList ReadingController::blockedSenders() const
{
    return settings().blockedSenders;
}

double ReadingController::composeFontSize() const
{
    return settings().composeFontSize;
}

void ReadingController::setTranslateTo(const QString &code)
{
    changeSettings([&code](AppSettings &s) { s.translateTo = code; });
}

void ReadingController::step(const QString &key, int steps)
{
    const std::optional<Stepper> bounds = stepper(key);
    if (!bounds)
        return;
    if (key == u"composeFontSize") {
        changeSettings([&](AppSettings &s) {
            // The clamp works in doubles, so a stored 11.5 stepped by 1 becomes 12.5 and keeps its
            // fraction.
            s.composeFontSize = std::clamp(s.composeFontSize + steps, minFontSize, maxFontSize);
        });
        return;
    }
    // Past the font-size branch, the stepper table leaves only the three hour keys, and each one's
    // current value is read through the field table.
    const SettingsField *field = SettingsField::find(key);
    const int now = field->get(settings()).toInt();
    // For example, eveningHour at 22 stepped by 3 is clamped to 23.
    setValue(key, std::clamp(now + steps, bounds->low, bounds->high));
}

void ReadingController::unblock(const QString &entry)
{
    // Without a store nothing is unblocked.
    if (MailStore *target = store())
        target->organiser().unblock(entry);
}
