/*
 * Builds a sign-in code alert when CodeDetector finds a code in the subject with the body, or with
 * the preview.
 */
#include "NotchAlert.h"

#include "CodeDetector.h"

std::optional<NotchAlert> NotchAlert::make(const MessageSummary &message, const std::optional<QString> &body)
{
    if (!message.code && !body)
        return std::nullopt;
    const QString &text = body ? *body : message.preview;
    std::optional<QString> found = CodeDetector::code(message.subject, text, true);
    if (!found)
        return std::nullopt;
    return NotchAlert{message, *found};
}
