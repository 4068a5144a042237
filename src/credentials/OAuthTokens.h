#pragma once

#include "AsyncLock.h"
#include "OAuthToken.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The keychain item "oauth:" + account id, and the compare-and-replace that keeps a late renewal from
// overwriting a newer sign-in or bringing back the token of a removed account.
// Lock order: `mutationLock()` before the keychain's operations lock, never after.
namespace OAuthTokens {

// Absent when nothing is stored or the item is unreadable; Keychain::AccessError when refused.
QCoro::Task<std::optional<OAuthToken>> read(QString accountID, bool allowsInteraction);
// After an interactive sign-in; Keychain::WriteError.
QCoro::Task<> save(OAuthToken token, QString accountID, bool allowsInteraction = true);
// Never fails.
QCoro::Task<> remove(QString accountID);
// Stores `renewed` only while the stored token is still `replaced`: gives `renewed`, or the newer stored
// token (left in place), or nothing when the item is gone (nothing written).
QCoro::Task<std::optional<OAuthToken>> saveRefresh(OAuthToken renewed, OAuthToken replaced, QString accountID);

AsyncLock &mutationLock();
QString itemKey(const QString &accountID);
}
