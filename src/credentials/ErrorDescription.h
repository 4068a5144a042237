#pragma once

#include <QString>

#include <exception>

// What sign-in and mail errors tell beyond their sentence, which MailError::describe gives for all.
namespace ErrorDescription {

// A cancelled operation (the mail layer's or the sign-in flow's), which ends without a word.
bool isCancellation(const std::exception_ptr &error);

} // namespace ErrorDescription
