#pragma once

#include "AddAccountServices.h"
#include "Gate.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <optional>

// An answer the test gives later: the fake service awaits it, so late and out-of-order results are
// staged by the order in which the test settles them.
template <typename T>
struct Reply {
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    std::stop_token stop;
    Gate gate;
    std::optional<std::stop_callback<std::function<void()>>> onStop;

    void succeed(T result)
    {
        value = std::move(result);
        settle();
    }
    template <typename E>
    void fail(E failure)
    {
        error = std::make_exception_ptr(std::move(failure));
        settle();
    }
    // The awaiting coroutine resumes from the event loop: run it before the test looks again.
    void settle()
    {
        settled = true;
        gate.open();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
};

template <typename T>
using ReplyPtr = std::shared_ptr<Reply<T>>;

// Every service of the sheet, recording its calls; each asynchronous call waits for its reply.
struct SheetFakes {
    struct SignInCall {
        OAuthProvider provider;
        std::optional<QString> hint;
        ReplyPtr<OAuthToken> reply;
    };
    struct SignedInAdd {
        OAuthToken token;
        ProviderKind kind;
        std::optional<QString> typed;
        ReplyPtr<std::optional<QString>> reply;
    };
    struct PasswordAdd {
        Account account;
        QString secret;
        ReplyPtr<std::optional<QString>> reply;
    };
    struct Discovery {
        QString email;
        ReplyPtr<std::optional<AddAccountServices::Servers>> reply;
    };

    // Both client checks answer at once unless `gatedClients` holds them back.
    bool google = true;
    bool microsoft = true;
    bool gatedClients = false;
    QList<std::pair<OAuthProvider, ReplyPtr<bool>>> clientChecks;
    QList<SignInCall> signIns;
    QList<ReplyPtr<OAuthFlow::DeviceCode>> deviceStarts;
    QList<ReplyPtr<OAuthToken>> deviceFinishes;
    QList<std::pair<OAuthToken, ReplyPtr<OAuthToken>>> refreshes;
    QList<SignedInAdd> signedInAdds;
    QList<PasswordAdd> passwordAdds;
    QList<Discovery> discoveries;
    QList<ReplyPtr<bool>> sleeps;
    QList<QUrl> opened;
    QList<QString> copied;
    QString fullName = u"Ada Lovelace"_qs;

    AddAccountServices services();
    // Ends every call still waiting with a cancellation, so that no frame is left suspended.
    void settleAll();
};
