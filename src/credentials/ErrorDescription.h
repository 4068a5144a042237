#pragma once

#include <QString>

#include <exception>

// The sentence the user sees for an error of sign-in, the keychain or a mail connection: its own
// user-facing description where it has one, else its general text.
namespace ErrorDescription {

QString of(const std::exception_ptr &error);
// A cancelled operation (the mail layer's or the sign-in flow's), which ends without a word.
bool isCancellation(const std::exception_ptr &error);

} // namespace ErrorDescription
