#pragma once

#include "LocaleCalendar.h"
#include "OutgoingMessage.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The outbox's later and failed messages, shown in place of rows while the scheduled mailbox is
// chosen, each with send now (or retry), edit and cancel. A message held because its submission was
// cut off after the server may have taken it offers "It arrived" and "Send Again" instead of retry.
class ScheduledList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // One map per message, the fields of `Row`.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    struct Row {
        QString id;
        QString recipients;
        QString avatarName;
        QString avatarEmail;
        // "sending", "failed" or "time": how the status is coloured.
        QString statusKind;
        QString status;
        QString subject;
        QString preview;
        QString error;
        QString firstButton;
        // Held: the server may have the message, only the user can tell whether it arrived.
        bool held = false;
        bool enabled = true;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit ScheduledList(MailStore &store, QObject *parent = nullptr);

    QVariantList rows() const;
    Q_INVOKABLE void sendNow(const QString &id);
    Q_INVOKABLE void confirmSent(const QString &id);
    Q_INVOKABLE void edit(const QString &id);
    Q_INVOKABLE void cancel(const QString &id);

    // The row of one message; the send time in the locale's abbreviated date and short time.
    static Row row(const OutgoingMessage &message, const QSet<QString> &sending, const LocaleCalendar &calendar);

signals:
    void rowsChanged();

private:
    MailStore &m_store;
};
