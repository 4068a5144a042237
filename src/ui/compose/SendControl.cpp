/*
 * Builds the Send Later menu as DropItems and turns the popover's calendar and clock into
 * m_customDate, in seconds since 1970 by the store's clock. rows rebuilds m_items on each call,
 * and choose runs the action at the same index, so choose reads the rows of the last rows call.
 * local shows every time in the calendar's zone. Opening the popover sets m_earliest, pick holds
 * each choice to it, and schedule closes the popover and sends at m_customDate.
 */
#include "SendControl.h"

#include "ComposerModel.h"
#include "MailStore.h"
#include "SnoozeMenu.h"

#include <QTimeZone>
#include <QVariantMap>

#include <cmath>

SendControl::SendControl(QObject *parent) : QObject(parent) {}

void SendControl::setSession(ComposerSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    // An hour from the moment the window opens.
    m_customDate = now() + 3600;
    pageOfChoice();
    emit sessionChanged();
    emit customDateChanged();
}

QVariantList SendControl::rows()
{
    m_items.clear();
    // With no session or composer m_items stays empty, so any choose does nothing.
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    if (!model)
        return {};
    // The session is held weakly: a row run after it went away sends nothing.
    const auto sendAt = [session = m_session](std::optional<double> at, std::optional<bool> archive) {
        if (session)
            session->send(at, archive);
    };
    m_items.append(DropItem::header(u"Send Later"_qs));
    MailStore &store = model->store();
    // The presets' times come from the clock as the menu is built; each preset sends at its time
    // and leaves archiving undecided.
    m_items.append(SnoozeMenu::presetItems(store.clock().now(), store.settings(),
                                           [sendAt](double date) { sendAt(date, std::nullopt); }, m_calendar));
    DropItem atATime{DropItem::Kind::action, u"At a Time…"_qs};
    atATime.glyph = DropItem::Glyph::icon(u"calendar-03"_qs);
    // The popover opens only while this control still exists.
    atATime.action = [control = QPointer<SendControl>(this)] {
        if (control)
            control->setShowSendLater(true);
    };
    m_items.append(std::move(atATime));
    if (model->isReply()) {
        m_items.append(DropItem::divider());
        DropItem archive{DropItem::Kind::action, u"Send and Archive"_qs};
        archive.glyph = DropItem::Glyph::icon(u"archive-03"_qs);
        archive.action = [sendAt] { sendAt(std::nullopt, true); };
        m_items.append(std::move(archive));
    }
    QVariantList rows;
    for (const DropItem &item : std::as_const(m_items)) {
        QVariantMap row{{u"kind"_qs, item.kind == DropItem::Kind::header    ? u"header"_qs
                                     : item.kind == DropItem::Kind::divider ? u"divider"_qs
                                                                            : u"action"_qs},
                        {u"title"_qs, item.title}};
        if (item.detail)
            row.insert(u"detail"_qs, *item.detail);
        // Only icon glyphs reach the map; any other glyph is left out.
        if (item.glyph && item.glyph->type == DropItem::Glyph::Type::icon)
            row.insert(u"icon"_qs, item.glyph->name);
        rows.append(row);
    }
    return rows;
}

void SendControl::choose(int index)
{
    if (index < 0 || index >= m_items.size() || !m_items.at(index).action)
        return;
    // The row's time was fixed when the menu opened.
    const std::function<void()> action = m_items.at(index).action;
    action();
}

double SendControl::now() const
{
    const std::shared_ptr<ComposerModel> model = m_session ? m_session->model() : nullptr;
    return model ? model->store().clock().now() : 0;
}

QDateTime SendControl::local(double date) const
{
    // Fractional seconds fall to the earlier whole second.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(date)), m_calendar.calendar().timeZone);
}

void SendControl::setShowSendLater(bool show)
{
    if (m_showSendLater == show)
        return;
    m_showSendLater = show;
    if (show) {
        // Each opening moves the earliest time to the present and the page to the chosen day's
        // month.
        m_earliest = now();
        pageOfChoice();
    }
    emit showSendLaterChanged();
}

void SendControl::pageOfChoice()
{
    const QDate chosen = local(m_customDate).date();
    setPage(QDate(chosen.year(), chosen.month(), 1));
}

void SendControl::setPage(QDate page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
}

void SendControl::stepPage(int months)
{
    setPage(m_page.addMonths(months));
}

bool SendControl::dayOffered(int year, int month, int day) const
{
    // Compared by local date, so today stays offered though its earlier hours have passed; pick
    // then moves such a time up to m_earliest.
    return QDate(year, month, day) >= local(m_earliest).date();
}

void SendControl::pick(int year, int month, int day, int hour, int minute)
{
    const QDateTime chosen(QDate(year, month, day), QTime(hour, minute), m_calendar.calendar().timeZone);
    // A day that does not exist, such as 30 February, makes an invalid date and changes nothing.
    if (!chosen.isValid())
        return;
    // A time before the popover opened becomes that moment: opened at 10:15, a pick of 9:00 that
    // day gives 10:15.
    const double date = std::max(double(chosen.toSecsSinceEpoch()), m_earliest);
    if (date == m_customDate)
        return;
    m_customDate = date;
    emit customDateChanged();
}

void SendControl::pickDay(int year, int month, int day)
{
    if (!dayOffered(year, month, day))
        return;
    pick(year, month, day, customHour(), customMinute());
}

void SendControl::stepHour(int rows)
{
    // The hour wraps within the day and the date stays: 0 stepped by -1 gives (-1 % 24 + 24) % 24
    // = 23.
    pick(customYear(), customMonth(), customDay(), ((customHour() + rows) % 24 + 24) % 24, customMinute());
}

void SendControl::stepMinute(int rows)
{
    pick(customYear(), customMonth(), customDay(), customHour(), ((customMinute() + rows) % 60 + 60) % 60);
}

void SendControl::schedule()
{
    // The popover closes before the send starts.
    setShowSendLater(false);
    if (m_session)
        m_session->send(m_customDate, std::nullopt);
}
