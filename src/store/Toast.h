#pragma once

#include "Uuid.h"

#include <QString>

#include <functional>
#include <optional>

// The one transient message at the bottom of the window. Two toasts are the same toast when their
// ids are equal, whatever they say: replacing a toast always announces, showing it again does not.
struct Toast {
    QString id = Uuid::make();
    QString message;
    std::optional<QString> icon;
    std::optional<QString> actionTitle;
    std::function<void()> action;
    double seconds = 0;

    friend bool operator==(const Toast &a, const Toast &b) { return a.id == b.id; }
};
