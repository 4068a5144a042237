/*
 * Presents the store's scheduled outgoing messages to QML as a list of maps and passes the row
 * buttons on to the outbox. rows builds each map afresh through the static row function, using the
 * current locale calendar and the ids being sent; nothing is kept between calls. The constructor
 * turns store changes to outgoing mail, settings or the sending ids into rowsChanged, which makes
 * the view ask for rows again.
 */
#include "ScheduledList.h"

#include "MailStore.h"

#include <memory>

namespace {

struct SendTimeFormats {
    // An ICU formatter with a medium date and a short time for the locale; when ICU builds none it
    // stays null and the status is left empty.
    explicit SendTimeFormats(const QString &localeID)
        : dateTime(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort,
                                                           icu::Locale(localeID.toUtf8().constData())))
    {
    }
    std::unique_ptr<icu::DateFormat> dateTime;
};

} // namespace

ScheduledList::ScheduledList(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        // Other kinds of store change leave the list as it is.
        if (property == P::outgoing || property == P::settings || property == P::sendingIDs)
            emit rowsChanged();
    });
}

ScheduledList::Row ScheduledList::row(const OutgoingMessage &message, const QSet<QString> &sending,
                                      const LocaleCalendar &calendar)
{
    Row row;
    row.id = message.id;
    QStringList names;
    for (const MailAddress &address : message.to)
        names.append(address.display());
    row.recipients = names.join(u", "_qs);
    // With no recipients the avatar shows "?" and its email stays empty; otherwise it follows the
    // first recipient.
    if (message.to.isEmpty()) {
        row.avatarName = u"?"_qs;
    } else {
        row.avatarName = message.to.first().display();
        row.avatarEmail = message.to.first().email;
    }
    const bool isSending = sending.contains(message.id);
    // Sending takes precedence over a delivery error, which takes precedence over the send time.
    if (isSending) {
        row.statusKind = u"sending"_qs;
        row.status = u"Sending…"_qs;
    } else if (message.deliveryError) {
        row.statusKind = u"failed"_qs;
        row.status = u"Failed"_qs;
    } else {
        row.statusKind = u"time"_qs;
        const SendTimeFormats &formats = LocaleCalendar::formatsFor<SendTimeFormats>(calendar.localeID());
        row.status = formats.dateTime ? calendar.format(*formats.dateTime, message.sendAt) : QString();
    }
    row.subject = message.subject.isEmpty() ? u"(No subject)"_qs : message.subject;
    row.preview = message.text;
    row.error = message.deliveryError.value_or(QString());
    // held needs both an error and a submission that may have been accepted. Such a row offers
    // Send Again, another failed row Retry, and a pending one Send Now.
    row.held = message.deliveryError && message.submission == OutgoingMessage::Submission::possiblyAccepted;
    row.firstButton = row.held ? u"Send Again"_qs : message.deliveryError ? u"Retry"_qs : u"Send Now"_qs;
    // A row being sent is marked not enabled.
    row.enabled = !isSending;
    return row;
}

QVariantList ScheduledList::rows() const
{
    QVariantList list;
    const LocaleCalendar &calendar = LocaleCalendar::current();
    // The calendar is taken once per call; the sending ids are asked for again for each message.
    for (const OutgoingMessage &message : m_store.mailboxTitles().scheduledMessages()) {
        const Row shown = row(message, m_store.outbox().sendingIDs(), calendar);
        list.append(QVariantMap{{u"id"_qs, shown.id},
                                {u"recipients"_qs, shown.recipients},
                                {u"avatarName"_qs, shown.avatarName},
                                {u"avatarEmail"_qs, shown.avatarEmail},
                                {u"statusKind"_qs, shown.statusKind},
                                {u"status"_qs, shown.status},
                                {u"subject"_qs, shown.subject},
                                {u"preview"_qs, shown.preview},
                                {u"error"_qs, shown.error},
                                {u"firstButton"_qs, shown.firstButton},
                                {u"held"_qs, shown.held},
                                {u"enabled"_qs, shown.enabled}});
    }
    return list;
}

void ScheduledList::sendNow(const QString &id)
{
    m_store.outbox().sendNow(id);
}

void ScheduledList::confirmSent(const QString &id)
{
    m_store.outbox().confirmSent(id);
}

void ScheduledList::edit(const QString &id)
{
    // edit and cancel both go through the outbox's cancel and differ only in the flag they pass.
    m_store.outbox().cancel(id, true);
}

void ScheduledList::cancel(const QString &id)
{
    m_store.outbox().cancel(id, false);
}
