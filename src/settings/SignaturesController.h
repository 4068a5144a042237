#pragma once

#include "SettingsPaneController.h"

#include <QVariantList>

// The Signatures pane's rules: the list with the one being edited, adding, deleting, editing in place
// and making one the signature of every account.
class SignaturesController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name, selected}] in the store's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    // Whether the selected id names a signature; the editor shows only then.
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool isHTML READ isHTML NOTIFY changed)

public:
    using SettingsPaneController::SettingsPaneController;

    QVariantList rows() const;
    QString selected() const { return m_selected; }
    bool editing() const { return position() >= 0; }
    QString name() const;
    QString text() const;
    bool isHTML() const;

    Q_INVOKABLE void select(const QString &id);
    Q_INVOKABLE void add();
    // Deletes every signature of the selected id; accounts and the default keep naming it.
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void setHTML(bool on);
    Q_INVOKABLE void useForEveryAccount();

protected:
    bool reads(MailStore::Property property) const override;

private:
    // The selected signature's position in the store's list; -1 without one.
    qsizetype position() const;
    template <typename Change>
    void edit(Change change);

    QString m_selected;
};
