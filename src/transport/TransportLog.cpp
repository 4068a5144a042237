/*
 * Defines the transport logging category that the header declares.
 */
#include "TransportLog.h"

Q_LOGGING_CATEGORY(lcTransport, "wrenfield.transport")
