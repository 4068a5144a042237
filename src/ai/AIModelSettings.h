#pragma once

#include "AppSettings.h"

// The model name of each provider in the settings record, read and written through one pair of
// operations. The command-line tools keep theirs in `cliModels` under the provider's raw value.
namespace AIModelSettings {

// Trimmed; empty for `apple` and `off`, and for a tool without an entry (its own default model).
QString model(const AppSettings &settings, AIProvider provider);
// Stores the trimmed name; for a tool an empty name removes the entry.
void setModel(AppSettings &settings, const QString &model, AIProvider provider);

} // namespace AIModelSettings
