#pragma once

#include "Account.h"

#include <QList>
#include <QObject>

// Pictures for addresses. This first form holds only the switch and the account hook the store
// drives; looking pictures up arrives with the interface kit.
class SenderPhotos : public QObject {
    Q_OBJECT

public:
    static SenderPhotos &shared();

    bool enabled() const { return m_enabled; }
    // Announces only a real change.
    void setEnabled(bool enabled);

    // Rebuilds the pictures of the user's own accounts; nothing to rebuild yet.
    void updateAccountPhotos(const QList<Account> &accounts);

signals:
    void enabledChanged();

private:
    SenderPhotos() = default;
    bool m_enabled = true;
};
