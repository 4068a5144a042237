#pragma once

#include "NotchAlert.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;
struct Account;

// What the sign-in code alert draws: the alert on show, whether it is open, and what the pointer and
// the user did to it. Writing a value equal to the current one notifies nobody.
class NotchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the notch panels")
    Q_PROPERTY(bool hasAlert READ hasAlert NOTIFY alertChanged)
    Q_PROPERTY(QString senderName READ senderName NOTIFY alertChanged)
    Q_PROPERTY(QString senderEmail READ senderEmail NOTIFY alertChanged)
    // The headline when there is one, else the sender's name.
    Q_PROPERTY(QString title READ title NOTIFY alertChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY alertChanged)
    Q_PROPERTY(QString code READ code NOTIFY alertChanged)
    // The provider of the message's account, only while the store holds two accounts or more.
    Q_PROPERTY(QString badgeProvider READ badgeProvider NOTIFY alertChanged)
    // The same account's tint and name, which the badge draws and names.
    Q_PROPERTY(qint64 badgeColorIndex READ badgeColorIndex NOTIFY alertChanged)
    Q_PROPERTY(QString badgeAccountName READ badgeAccountName NOTIFY alertChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(bool autoCopied READ autoCopied NOTIFY copiedChanged)

public:
    // The outline's measures in one state, for a notch `notchWidth` wide (0 where there is none).
    struct Outline {
        double bodyWidth = 0;
        double width = 0;
        double height = 0;
        double bottomRadius = 0;
        double cardWidth = 0;
    };
    static constexpr double ear = 9;

    using QObject::QObject;

    static Outline measures(double notchWidth, double notchHeight, bool expanded);
    // {bodyWidth, width, height, bottomRadius, cardWidth} for the views.
    Q_INVOKABLE QVariantMap outline(double notchWidth, double notchHeight, bool expanded) const;

    const std::optional<NotchAlert> &alert() const { return m_alert; }
    const std::optional<QString> &headline() const { return m_headline; }
    MailStore *store() const { return m_store; }
    // Every assignment notifies, equal or not: a new alert for the same message is still new.
    void setAlert(std::optional<NotchAlert> alert, std::optional<QString> headline, MailStore *store);

    bool hasAlert() const { return m_alert.has_value(); }
    QString senderName() const;
    QString senderEmail() const;
    QString title() const;
    QString subject() const;
    QString code() const;
    QString badgeProvider() const;
    qint64 badgeColorIndex() const;
    QString badgeAccountName() const;

    bool expanded() const { return m_expanded; }
    void setExpanded(bool value);
    bool hovering() const { return m_hovering; }
    void setHovering(bool value);
    bool copied() const { return m_copied; }
    void setCopied(bool value);
    bool autoCopied() const { return m_autoCopied; }
    void setAutoCopied(bool value);

signals:
    void alertChanged();
    void expandedChanged();
    void hoveringChanged();
    void copiedChanged();

private:
    // The message's account while the store holds two accounts or more; the badge shows nothing else.
    const Account *badgeAccount() const;

    std::optional<NotchAlert> m_alert;
    std::optional<QString> m_headline;
    // The alert's actions reach the store only while it lives.
    QPointer<MailStore> m_store;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_copied = false;
    bool m_autoCopied = false;
};
