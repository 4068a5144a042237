#pragma once

#include <QString>

namespace Uuid {

// A fresh random UUID in its 36-character upper-case text form, the form every record id uses.
QString make();

} // namespace Uuid
