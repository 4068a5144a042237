#pragma once

#include <QLoggingCategory>

// The system-log category of the store and its files.
Q_DECLARE_LOGGING_CATEGORY(lcStore)
