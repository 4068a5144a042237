#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The dialog behind "Choose a Time…": a date and time, three hours ahead when it opens and never
// earlier than that opening, then "Snooze" snoozes the store's action targets until it.
class SnoozePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the toolbar")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // The field's text, "yyyy-MM-dd HH:mm" in local time.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The text names a time no earlier than the opening.
    Q_PROPERTY(bool valid READ valid NOTIFY textChanged)

public:
    explicit SnoozePicker(MailStore &store, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool valid() const { return date().has_value(); }

    Q_INVOKABLE void ask();
    // The stepper: moves the time by whole minutes, never below the opening.
    Q_INVOKABLE void step(int minutes);
    // "Snooze": false, and the dialog stays, while the text is no time or one before the opening.
    Q_INVOKABLE bool confirm();
    Q_INVOKABLE void cancel();

signals:
    void openChanged();
    void textChanged();

private:
    std::optional<double> date() const;
    static QString format(double date);

    MailStore &m_store;
    double m_minimum = 0;
    QString m_text;
    bool m_open = false;
};
