#pragma once

#include "SettingsPaneController.h"

// The Smart Inbox pane's rules: which tabs count as unread. A tab turned on is appended; turned off,
// every copy of it goes (a stored list can hold one twice), the others keeping their order.
class SmartInboxController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT

public:
    using SettingsPaneController::SettingsPaneController;

    // `category` is an InboxCategory's position.
    Q_INVOKABLE bool countsAsUnread(int category) const;
    Q_INVOKABLE void setCountsAsUnread(int category, bool on);
};
