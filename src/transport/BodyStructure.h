#pragma once

#include "IMAPValue.h"

// Whether a BODYSTRUCTURE (RFC 3501, 7.4.2) carries a real attachment.
namespace BodyStructure {

bool scan(const IMAPValue &value);

} // namespace BodyStructure
