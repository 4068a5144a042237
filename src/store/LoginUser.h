#pragma once

#include <QString>

// The person logged in to this computer, as the system's user database names them.
namespace LoginUser {

// The full name (the first field of the user's GECOS entry); the login name when it is empty.
QString fullName();

} // namespace LoginUser
