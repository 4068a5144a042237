#include "SenderPhotos.h"

SenderPhotos &SenderPhotos::shared()
{
    static SenderPhotos *instance = new SenderPhotos;
    return *instance;
}

void SenderPhotos::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void SenderPhotos::updateAccountPhotos(const QList<Account> &)
{
}
