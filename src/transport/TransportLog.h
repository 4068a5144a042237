#pragma once

#include <QLoggingCategory>

// Names, tags and counts only: no message content or secret goes into this category.
Q_DECLARE_LOGGING_CATEGORY(lcTransport)
