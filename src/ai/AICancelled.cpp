/*
 * Gives the fixed message that AICancelled reports through what().
 */
#include "AICancelled.h"

const char *AICancelled::what() const noexcept
{
    return "The AI request was cancelled.";
}
