/*
 * Keeps the snooze dialog's text and the moment it opened: ask() sets that floor and the default
 * text, step() and the field change the text, and confirm() parses it, closes and snoozes the
 * store's action targets.
 */
#include "SnoozePicker.h"

#include "MailStore.h"

#include <QDateTime>

#include <algorithm>

#include <cmath>

namespace {

constexpr double pickerWait = 10800;
const QString pickerPattern = u"yyyy-MM-dd HH:mm"_qs;

} // namespace

SnoozePicker::SnoozePicker(MailStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QString SnoozePicker::format(double date)
{
    // Seconds round up before the minute pattern drops them, so 13:15:30.4 shows as 13:15.
    return QDateTime::fromSecsSinceEpoch(qint64(std::ceil(date))).toString(pickerPattern);
}

std::optional<double> SnoozePicker::date() const
{
    const QDateTime parsed = QDateTime::fromString(m_text.trimmed(), pickerPattern);
    if (!parsed.isValid())
        return std::nullopt;
    const double date = double(parsed.toSecsSinceEpoch());
    // Minutes are the field's finest step: the opening's own minute still counts as not before it.
    if (date < std::floor(m_minimum / 60) * 60)
        return std::nullopt;
    // Opened at 10:15:30, "10:15" parses to 10:15:00, passes the floored check and yields
    // 10:15:30; "10:14" is refused.
    return std::max(date, m_minimum);
}

void SnoozePicker::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

void SnoozePicker::ask()
{
    m_minimum = m_store.clock().now();
    setText(format(m_minimum + pickerWait));
    // Asking again while open resets the floor and text without another openChanged.
    if (!m_open) {
        m_open = true;
        emit openChanged();
    }
}

void SnoozePicker::step(int minutes)
{
    const std::optional<double> current = date();
    // Unparseable text steps from the default three hours after opening.
    const double from = current.value_or(m_minimum + pickerWait);
    setText(format(std::max(from + 60.0 * minutes, m_minimum)));
}

bool SnoozePicker::confirm()
{
    const std::optional<double> until = date();
    if (!m_open || !until)
        return false;
    m_open = false;
    emit openChanged();
    m_store.snooze(std::nullopt, *until);
    return true;
}

void SnoozePicker::cancel()
{
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}
