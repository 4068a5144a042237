/*
 * Supplies AddAccountServices whose every function records its arguments in a SheetFakes list and
 * returns a coroutine waiting on a fresh Reply. The test then settles that Reply with succeed or
 * fail, which opens its Gate and resumes the waiting caller during the event loop turns in settle.
 * settleAll fails every reply still open with a cancellation, so no waiting coroutine is left
 * suspended. Because the lambdas capture this, the SheetFakes object must outlive the services and
 * any tasks started through them.
 */
#include "SheetFakes.h"

#include "MailError.h"

#include <qcoro/qcorosignal.h>

namespace {

// An already settled reply returns without touching the event loop; otherwise the coroutine
// suspends until the gate signals, then rethrows the stored failure or copies out the value.
template <typename T>
QCoro::Task<T> await(ReplyPtr<T> reply)
{
    if (!reply->settled)
        co_await qCoro(&reply->gate, &Gate::opened);
    if (reply->error)
        std::rethrow_exception(reply->error);
    co_return *reply->value;
}

// The stop token is kept on the reply so a test can check whether the caller asked to stop.
template <typename T>
ReplyPtr<T> fresh(std::stop_token stop = {})
{
    auto reply = std::make_shared<Reply<T>>();
    reply->stop = std::move(stop);
    return reply;
}

} // namespace

AddAccountServices SheetFakes::services()
{
    AddAccountServices s;
    s.hasClient = [this](OAuthProvider provider) {
        auto reply = fresh<bool>();
        // Unless gated, the check answers immediately from the google or microsoft flag, yet it is
        // still recorded, so list indexes count every check.
        if (!gatedClients)
            reply->succeed(provider == OAuthProvider::google ? google : microsoft);
        clientChecks.append({provider, reply});
        return await(reply);
    };
    s.signIn = [this](OAuthProvider provider, std::optional<QString> hint, OAuthFlow::OpenURL, std::stop_token stop) {
        auto reply = fresh<OAuthToken>(stop);
        signIns.append({provider, hint, reply});
        return await(reply);
    };
    s.startDeviceCode = [this] {
        auto reply = fresh<OAuthFlow::DeviceCode>();
        deviceStarts.append(reply);
        return await(reply);
    };
    s.finishDeviceCode = [this](OAuthFlow::DeviceCode, std::stop_token stop) {
        auto reply = fresh<OAuthToken>(stop);
        deviceFinishes.append(reply);
        return await(reply);
    };
    s.refresh = [this](OAuthToken token, std::stop_token stop) {
        auto reply = fresh<OAuthToken>(stop);
        refreshes.append({token, reply});
        return await(reply);
    };
    s.addAccount = [this](Account account, QString secret, std::stop_token stop) {
        auto reply = fresh<std::optional<QString>>(stop);
        passwordAdds.append({account, secret, reply});
        return await(reply);
    };
    s.addSignedInAccount = [this](OAuthToken token, ProviderKind kind, std::optional<QString> typed,
                                  std::stop_token stop) {
        auto reply = fresh<std::optional<QString>>(stop);
        signedInAdds.append({token, kind, typed, reply});
        return await(reply);
    };
    s.discover = [this](QString email) {
        auto reply = fresh<std::optional<AddAccountServices::Servers>>();
        discoveries.append({email, reply});
        return await(reply);
    };
    s.openURL = [this](const QUrl &url) { opened.append(url); };
    s.copy = [this](const QString &text) { copied.append(text); };
    s.sleep = [this](std::chrono::milliseconds, std::stop_token stop) {
        auto reply = fresh<bool>(stop);
        // Like the real pause, a fired stop ends it early with false.
        reply->onStop.emplace(stop, std::function<void()>([weak = std::weak_ptr(reply)] {
            // The settled check keeps a stop that fires after the test has already answered from
            // settling the reply a second time.
            if (auto held = weak.lock(); held && !held->settled)
                held->succeed(false);
        }));
        sleeps.append(reply);
        return await(reply);
    };
    // Returns the field's value at call time, so a test can change it before the sheet asks.
    s.fullUserName = [this] { return fullName; };
    return s;
}

void SheetFakes::settleAll()
{
    // Only replies still waiting are failed; already settled ones are left as they were, and each
    // failure pumps events so its coroutine finishes.
    const auto end = [](auto &reply) {
        if (!reply->settled)
            reply->fail(MailError::cancelled());
    };
    for (auto &each : clientChecks)
        end(each.second);
    for (auto &each : signIns)
        end(each.reply);
    for (auto &each : deviceStarts)
        end(each);
    for (auto &each : deviceFinishes)
        end(each);
    for (auto &each : refreshes)
        end(each.second);
    for (auto &each : signedInAdds)
        end(each.reply);
    for (auto &each : passwordAdds)
        end(each.reply);
    for (auto &each : discoveries)
        end(each.reply);
    for (auto &each : sleeps)
        end(each);
}
