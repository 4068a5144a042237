#pragma once

#include "AIProvider.h"
#include "AppSettings.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// What the AI pane reaches outside the store: the keyring, the model lists, the test request, the
// search for command-line agents, the on-device model, the browser and the clock of the key's pause.
// The defaults are the real ones; tests put fakes in their place.
struct AIPaneServices {
    std::function<QCoro::Task<std::optional<QString>>(AIProvider)> key;
    // None when stored, else the keychain's sentence.
    std::function<QCoro::Task<std::optional<QString>>(QString, AIProvider)> setKey;
    std::function<QCoro::Task<QStringList>(AIProvider, QString base, std::optional<QString> key)> listModels;
    std::function<QCoro::Task<QString>(QString system, QString prompt, AppSettings settings)> complete;
    // False when stopped before the time was up.
    std::function<QCoro::Task<bool>(std::chrono::milliseconds, std::stop_token)> pause;
    std::function<QMap<AIProvider, QString>()> installed;
    std::function<bool()> checked;
    std::function<void()> refresh;
    std::function<std::optional<QString>()> appleAvailability;
    std::function<void(const QUrl &)> openURL;

    static AIPaneServices desktop();
};
