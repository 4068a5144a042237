#pragma once

#include <QDBusConnection>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The picture the desktop shows for the signed-in user: the icon file AccountsService keeps for
// them. It stands in for the user's own picture where an account has none (else ~/.face does).
class LoginPicture {
public:
    // AccountsService's icon file for the user `uid` on `bus` (the system bus in the app); none when
    // the service, the user or the file is missing.
    static QCoro::Task<std::optional<QString>> accountsServiceFile(QDBusConnection bus, qlonglong uid);

    static constexpr int busTimeoutMs = 2000;
};
