#pragma once

#include "SessionBinding.h"

#include "Account.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>


// The From menu: its label (the sending account's logo, the sending address) and its rows, one per
// account and one per alias after it, the row of the sending address checked.
class ComposerFrom : public SessionBinding {
    Q_OBJECT
    QML_ELEMENT
    // The sending address, name first.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    // The sending account's provider ("gmail" … "imap"); empty when no account has the composer's id.
    Q_PROPERTY(QString provider READ provider NOTIFY providerChanged)

public:
    explicit ComposerFrom(QObject *parent = nullptr);

    const QString &address() const { return m_address; }
    const QString &provider() const { return m_provider; }

    // The menu's rows at this moment, as maps (title, detail, checked) in menu order; `choose` sends
    // from the row of that index.
    Q_INVOKABLE QVariantList rows();
    Q_INVOKABLE void choose(int index);

signals:
    void addressChanged();
    void providerChanged();

private:
    void refresh() override;

    QString m_address;
    QString m_provider;
    struct Choice {
        Account account;
        std::optional<MailAddress> alias;
    };
    // What the rows of the last opening send from.
    QList<Choice> m_choices;
};
