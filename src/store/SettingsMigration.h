#pragma once

#include "AppSettings.h"

// One-time moves of older settings, run by the store when it loads saved settings.
namespace SettingsMigration {

// An OpenAI-compatible address of another service kept in the OpenAI fields moves to the Custom AI
// fields (with the model, and the provider choice when it was OpenAI). True when anything changed;
// a second call gives false because the OpenAI address is then the default.
bool moveOldCustomAddress(AppSettings &settings);

} // namespace SettingsMigration
