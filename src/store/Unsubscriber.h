#pragma once

#include "OneClickUnsubscribe.h"

#include "Account.h"
#include "MessageSummary.h"
#include "MessageTable.h"

#include <QString>

#include <functional>
#include <memory>

class AccountEngine;

// Takes the user off a message's mailing list with the addresses of its List-Unsubscribe header
// (RFC 2369): a one-click request where the list offers one (RFC 8058), else a request by mail, else the
// list's page in the browser.
//
// Invariants:
// - a sample account only pretends: nothing leaves the machine;
// - a one-click request goes only to an https address, and only when the message offers one-click;
// - a request message's subject never holds a line break, so a header from mail adds no header line;
// - every request that ends reports once, success or failure, through the outlet; one that ends after
//   its Unsubscriber is gone reports nothing.
class Unsubscriber {
public:
    // What the part reads of the store; outlives the part.
    struct Source {
        const MessageTable &messages;
        // The account of that id, none when it is gone.
        std::function<const Account *(const QString &accountID)> account;
    };
    // What unsubscribing reaches outside itself.
    struct Outlet {
        // An entry in the activity log.
        std::function<void(const QString &title, const QString &detail)> log;
        std::function<void(const QString &message, const QString &icon, double seconds)> toast;
        // The account's engine, which sends the request message; none when nothing can be sent.
        std::function<std::shared_ptr<AccountEngine>(const QString &accountID)> engine;
    };

    Unsubscriber(Source source, Outlet outlet);

    // An unknown message, or one without a List-Unsubscribe header, asks nothing.
    void unsubscribe(const QString &id);
    // What one-click requests go through; a test lets its own reach a loopback server.
    OneClickUnsubscribe &oneClick() { return *m_oneClick; }

private:
    // `owner` is the message's account, none when it is gone.
    void unsubscribe(const MessageSummary &message, const Account *owner);

    Source m_source;
    // Shared with the requests under way, which may outlive the Unsubscriber.
    std::shared_ptr<const Outlet> m_outlet;
    std::shared_ptr<OneClickUnsubscribe> m_oneClick = std::make_shared<OneClickUnsubscribe>();
};
