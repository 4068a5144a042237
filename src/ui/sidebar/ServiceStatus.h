#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

class MailStore;

// The lines of the mail-service status popover: per account, in stored order, what its
// synchronisation is doing and the colour of its dot.
namespace ServiceStatus {

struct Line {
    QString accountID;
    QString name;
    QString provider;
    QString text;
    QColor dot;

    friend bool operator==(const Line &, const Line &) = default;
};

// Times of day in `locale`'s short format.
QList<Line> lines(const MailStore &store, const QLocale &locale = QLocale());

} // namespace ServiceStatus
