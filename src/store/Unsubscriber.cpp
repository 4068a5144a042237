// Unsubscribing from mailing lists: the routes of List-Unsubscribe (RFC 2369) and one-click (RFC 8058).

#include "Unsubscriber.h"

#include "AccountEngine.h"
#include "HTMLText.h"
#include "MailError.h"
#include "Timestamp.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace {

constexpr double toastSeconds = 4;

struct Addresses {
    std::optional<QString> web;
    std::optional<QString> mail;
};

// "<https://…>, <mailto:…>": the first web address and the first mailto address, whatever their order.
Addresses addressesOf(const QString &header)
{
    // Pieces that lack a web or mailto prefix are skipped; later duplicates of either kind are
    // ignored.
    Addresses found;
    for (const QString &piece : header.split(u',', Qt::SkipEmptyParts)) {
        qsizetype start = 0, end = piece.size();
        const auto trimmed = [](QChar c) { return c == u'<' || c == u'>' || c == u' ' || c == u'\t'; };
        while (start < end && trimmed(piece[start]))
            ++start;
        while (end > start && trimmed(piece[end - 1]))
            --end;
        const QString address = piece.mid(start, end - start);
        const QString lower = address.toLower();
        // The "http" prefix also matches "https" addresses.
        if (!found.web && lower.startsWith(u"http"))
            found.web = address;
        else if (!found.mail && lower.startsWith(u"mailto:"))
            found.mail = address;
    }
    return found;
}

QString withoutLineBreaks(QString text)
{
    for (QChar &c : text) {
        // NUL is replaced as well, and `simplified` then collapses the runs of spaces and trims
        // the ends.
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return text.simplified();
}

// The request message for a mailto address (RFC 6068): its recipient, and its subject and body where
// given, else "unsubscribe". None when the address names no usable recipient.
std::optional<OutgoingMessage> requestFor(const QUrl &mailto, const Account &account)
{
    // The mailto path is the recipient; an address that fails `isValid` ends the request here.
    MailAddress recipient{QString(), mailto.path(QUrl::FullyDecoded).trimmed()};
    if (!recipient.isValid())
        return std::nullopt;
    const QUrlQuery query(mailto);
    const auto parameter = [&query](const QString &name) {
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // Parameter names match case-insensitively; an empty or missing value falls back to
            // "unsubscribe".
            if (key.toLower() == name)
                return value.isEmpty() ? u"unsubscribe"_qs : value;
        }
        return u"unsubscribe"_qs;
    };
    OutgoingMessage request;
    request.accountID = account.id;
    // Sent from the owning account's own address, trimmed.
    request.from = MailAddress{account.senderName.trimmed(), account.email.trimmed()};
    request.to = {recipient};
    // A header value from mail must not add header lines of its own.
    request.subject = withoutLineBreaks(parameter(u"subject"_qs));
    request.text = parameter(u"body"_qs);
    request.html = HTMLText::fromText(request.text);
    request.sendAt = Timestamp::now();
    return request;
}

using Outlet = std::weak_ptr<const Unsubscriber::Outlet>;

void reportSuccess(const Unsubscriber::Outlet &outlet, const QString &sender, const QString &detail)
{
    outlet.log(u"Unsubscribed from "_qs + sender, detail);
    outlet.toast(u"Unsubscribed from "_qs + sender, u"mail-remove-01"_qs, toastSeconds);
}

void reportFailure(const Unsubscriber::Outlet &outlet, const QString &why)
{
    outlet.toast(u"Couldn't unsubscribe: "_qs + why, u"alert-circle"_qs, toastSeconds);
}

QCoro::Task<void> postOneClick(Outlet reach, std::shared_ptr<OneClickUnsubscribe> poster, QUrl url, MailAddress sender)
{
    const std::optional<QString> problem = co_await poster->post(url);
    // The weak pointer expires once the Unsubscriber is gone, and the result is then dropped
    // without a toast.
    const std::shared_ptr<const Unsubscriber::Outlet> outlet = reach.lock();
    if (!outlet)
        co_return;
    if (problem)
        reportFailure(*outlet, *problem);
    else
        reportSuccess(*outlet, sender.display(), sender.email);
}

QCoro::Task<void> sendRequest(Outlet reach, std::shared_ptr<AccountEngine> engine, OutgoingMessage request,
                              QString sender)
{
    // No engine (a test mode, or the account went meanwhile): nothing can be sent.
    std::exception_ptr failure = engine ? nullptr : std::make_exception_ptr(MailError::closed());
    if (engine) {
        try {
            co_await engine->send(request);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const std::shared_ptr<const Unsubscriber::Outlet> outlet = reach.lock();
    if (!outlet)
        co_return;
    if (failure)
        reportFailure(*outlet, MailError::describe(failure));
    else
        reportSuccess(*outlet, sender, request.to.first().email);
}

} // namespace

Unsubscriber::Unsubscriber(Source source, Outlet outlet)
    : m_source(std::move(source))
    , m_outlet(std::make_shared<const Outlet>(std::move(outlet)))
{
}

void Unsubscriber::unsubscribe(const QString &id)
{
    // An unknown id does nothing.
    const auto found = m_source.messages.constFind(id);
    if (found == m_source.messages.cend())
        return;
    const MessageSummary message = *found;
    unsubscribe(message, m_source.account(message.accountID));
}

void Unsubscriber::unsubscribe(const MessageSummary &message, const Account *owner)
{
    // Mail without a List-Unsubscribe header has nothing to act on.
    if (!message.listUnsubscribe)
        return;
    const Addresses addresses = addressesOf(*message.listUnsubscribe);
    const QString sender = message.from.display();
    // A demo account reports success without posting, sending or opening anything.
    if (owner && owner->isDemo) {
        reportSuccess(*m_outlet, sender, message.from.email);
        return;
    }
    // Strict parsing makes a malformed address invalid, so it fails the checks below.
    const QUrl web = addresses.web ? QUrl(*addresses.web, QUrl::StrictMode) : QUrl();
    // Only to an https address: a plain http one still opens in the browser below.
    if (message.oneClickUnsubscribe && OneClickUnsubscribe::eligible(web)) {
        // The post's outcome reaches the user only through the outlet's toast and log.
        postOneClick(m_outlet, m_oneClick, web, message.from);
        return;
    }
    const QUrl mailto = addresses.mail ? QUrl(*addresses.mail, QUrl::StrictMode) : QUrl();
    if (mailto.isValid()) {
        // With a valid mailto but no owning account, the call ends here and the web page is not
        // opened.
        if (!owner)
            return;
        if (std::optional<OutgoingMessage> request = requestFor(mailto, *owner)) {
            // The engine may be null; `sendRequest` then reports a closed-connection failure.
            std::shared_ptr<AccountEngine> engine = m_outlet->engine(request->accountID);
            sendRequest(m_outlet, std::move(engine), std::move(*request), sender);
            return;
        }
    }
    // Reached when one-click does not apply and there is no usable mailto request; other schemes
    // are ignored.
    if (web.isValid() && (web.scheme() == u"https" || web.scheme() == u"http")) {
        QDesktopServices::openUrl(web);
        // A valid `web` implies a web address was found, since an empty QUrl is invalid.
        m_outlet->log(u"Opened "_qs + sender + u"'s unsubscribe page"_qs, *addresses.web);
    }
}
