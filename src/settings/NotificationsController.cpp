/*
 * Serves the Try It button by finding the newest mail with a sign-in code. If one yields an alert,
 * it is shown in the store's notch; otherwise a short toast appears. newestCode only reads the
 * store, and tryIt passes its result on.
 */
#include "NotificationsController.h"

#include "CaseTitle.h"
#include "MailStore.h"
#include "NotchDisplays.h"

#include <algorithm>

namespace {

// Long enough to read, short enough to press Try It again.
constexpr double noCodeToastSeconds = 2;

} // namespace

std::optional<NotchAlert> NotificationsController::newestCode(const MailStore &store)
{
    // These pointers refer to the store's own message list, which must stay unchanged while they
    // are used.
    QList<const MessageSummary *> withCode;
    for (const MessageSummary &message : store.messages()) {
        if (message.code)
            withCode.append(&message);
    }
    // stable_sort with a strict greater-than puts the newest first and keeps equal dates in store
    // order.
    std::stable_sort(withCode.begin(), withCode.end(),
                     [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    for (const MessageSummary *message : std::as_const(withCode)) {
        const auto body = store.bodies().constFind(message->id);
        // A message without a downloaded body passes nullopt rather than an empty text.
        const std::optional<QString> text = body == store.bodies().cend() ? std::nullopt : body->text;
        // A message flagged with a code may still yield no alert; the loop then tries the next
        // older one.
        if (std::optional<NotchAlert> alert = NotchAlert::make(*message, text))
            return alert;
    }
    return std::nullopt;
}

void NotificationsController::tryIt()
{
    MailStore *target = store();
    if (!target)
        return;
    if (const std::optional<NotchAlert> alert = newestCode(*target))
        target->arrivals().notch().show(*alert, std::nullopt);
    else
        target->showToast(u"No sign-in code yet to show"_qs, u"key-01"_qs, std::nullopt, noCodeToastSeconds);
}

QString NotificationsController::displaysTitle(int displays)
{
    return caseTitle<NotchDisplays>(displays, {u"Every Display", u"Built-in Display Only", u"External Displays Only"});
}
