/*
 * Defines the credentials logging category declared in the header.
 */
#include "CredentialsLog.h"

Q_LOGGING_CATEGORY(lcCredentials, "wrenfield.credentials")
