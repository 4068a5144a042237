#pragma once

#include "ComposerSession.h"
#include "DropItem.h"
#include "LocaleCalendar.h"

#include <QDateTime>

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The composer's send control: Send, and the Send Later menu of the snooze presets (each sending at
// its time as worked out when the menu opened) and, for a reply, Send and Archive. Every path sends
// through the session, which asks about a forgotten attachment. "At a Time…" opens the popover whose
// calendar and clock pick `customDate`: an hour after the window opened at first, then the last
// choice, never a time before the popover opened; "Schedule" closes it and sends at that time. Each
// opening shows the month of the chosen day.
class SendControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ComposerSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool showSendLater READ showSendLater WRITE setShowSendLater NOTIFY showSendLaterChanged)
    // The popover's choice in the calendar's zone; the month counts from 1.
    Q_PROPERTY(int customYear READ customYear NOTIFY customDateChanged)
    Q_PROPERTY(int customMonth READ customMonth NOTIFY customDateChanged)
    Q_PROPERTY(int customDay READ customDay NOTIFY customDateChanged)
    Q_PROPERTY(int customHour READ customHour NOTIFY customDateChanged)
    Q_PROPERTY(int customMinute READ customMinute NOTIFY customDateChanged)
    // The month the calendar shows; the month counts from 1.
    Q_PROPERTY(int pageYear READ pageYear NOTIFY pageChanged)
    Q_PROPERTY(int pageMonth READ pageMonth NOTIFY pageChanged)

public:
    explicit SendControl(QObject *parent = nullptr);

    ComposerSession *session() const { return m_session; }
    void setSession(ComposerSession *session);

    // The Send Later menu's rows at this moment, as maps (kind, title, detail, icon) in menu order;
    // `choose` runs the row of that index.
    Q_INVOKABLE QVariantList rows();
    Q_INVOKABLE void choose(int index);

    bool showSendLater() const { return m_showSendLater; }
    // Opening takes the present as the earliest time the popover offers.
    void setShowSendLater(bool show);
    // Seconds since 1970.
    double customDate() const { return m_customDate; }
    int customYear() const { return local(m_customDate).date().year(); }
    int customMonth() const { return local(m_customDate).date().month(); }
    int customDay() const { return local(m_customDate).date().day(); }
    int customHour() const { return local(m_customDate).time().hour(); }
    int customMinute() const { return local(m_customDate).time().minute(); }
    // Days before the one the popover opened on cannot be chosen.
    Q_INVOKABLE bool dayOffered(int year, int month, int day) const;
    // The calendar's or the clock's choice; a time before the popover opened becomes that moment.
    Q_INVOKABLE void pick(int year, int month, int day, int hour, int minute);
    // A day clicked in the calendar, at the chosen hour and minute; a day not offered changes nothing.
    Q_INVOKABLE void pickDay(int year, int month, int day);
    // The clock's wheels turned by some rows, round within the day (after 23 comes 0, after 59 comes
    // 0 of the same hour).
    Q_INVOKABLE void stepHour(int rows);
    Q_INVOKABLE void stepMinute(int rows);

    int pageYear() const { return m_page.year(); }
    int pageMonth() const { return m_page.month(); }
    // The calendar's arrows: the month shown moves by `months`.
    Q_INVOKABLE void stepPage(int months);
    // "Schedule".
    Q_INVOKABLE void schedule();

    // The zone and locale of the popover and of the rows' times; the user's unless a test sets one.
    void setCalendar(const LocaleCalendar &calendar) { m_calendar = calendar; }

    // The rows themselves, as `rows` last built them.
    const QList<DropItem> &items() const { return m_items; }

signals:
    void sessionChanged();
    void showSendLaterChanged();
    void customDateChanged();
    void pageChanged();

private:
    double now() const;
    QDateTime local(double date) const;
    void setPage(QDate page);
    // The calendar shows the month of the chosen day.
    void pageOfChoice();

    QPointer<ComposerSession> m_session;
    QList<DropItem> m_items;
    LocaleCalendar m_calendar = LocaleCalendar::current();
    bool m_showSendLater = false;
    double m_customDate = 0;
    // When the popover opened: nothing earlier can be picked.
    double m_earliest = 0;
    // The first day of the month the calendar shows; a valid month until a session gives the chosen one.
    QDate m_page{1970, 1, 1};
};
