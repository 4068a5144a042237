/*
 * Holds one replaceable settings opener in a function-local static and runs it on request.
 */
#include "SettingsOpener.h"

namespace {

std::function<void()> &installed()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

namespace SettingsOpener {

void setOpener(std::function<void()> opener)
{
    installed() = std::move(opener);
}

void open()
{
    // Calls a copy, so an opener that replaces itself while running stays alive until it returns.
    if (const std::function<void()> opener = installed())
        opener();
}

} // namespace SettingsOpener
