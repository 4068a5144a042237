#pragma once

#include <QLoggingCategory>

// Names and ids only: no password, token or client secret ever goes into this category.
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
