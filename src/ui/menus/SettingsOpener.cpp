#include "SettingsOpener.h"

#include <utility>

namespace {

std::function<void()> &installed()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

void SettingsOpener::setOpener(std::function<void()> opener)
{
    installed() = std::move(opener);
}

bool SettingsOpener::open()
{
    // A copy: the opener may install another while it runs.
    const std::function<void()> opener = installed();
    if (!opener)
        return false;
    opener();
    return true;
}
