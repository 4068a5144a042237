#pragma once

#include "NotchAlert.h"
#include "SettingsPaneController.h"

#include <optional>

class MailStore;

// The Notifications pane's rules: "Try It" shows the newest sign-in code the mail holds in the real
// notch alert, whether or not the notch is switched on, or says there is none yet.
class NotificationsController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT

public:
    using SettingsPaneController::SettingsPaneController;

    // The alert of the newest message with a code that still yields one from its body (or its
    // preview while the body is not downloaded); equal dates keep the store's order.
    static std::optional<NotchAlert> newestCode(const MailStore &store);

    Q_INVOKABLE void tryIt();
    // The title of a `NotchDisplays` case, by number.
    Q_INVOKABLE static QString displaysTitle(int displays);
};
