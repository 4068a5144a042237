#include "NothingToUndo.h"

#include "MailStore.h"

namespace {
// As long as the echo of an undo that ran.
constexpr double seconds = 2;
} // namespace

void showNothingToUndo(MailStore &store)
{
    store.showToast(u"Nothing to undo"_qs, std::nullopt, std::nullopt, seconds);
}
