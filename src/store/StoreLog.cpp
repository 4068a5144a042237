/*
 * Defines the store's logging category that the header declares.
 */
#include "StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "wrenfield")
