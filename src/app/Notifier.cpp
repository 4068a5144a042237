#include "Notifier.h"

#include "ProviderKind.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// -1: the service's own default time on screen.
constexpr int serviceDefaultTimeout = -1;

} // namespace

Notifier::Content Notifier::content(const MessageSummary &message, const MailStore &store,
                                    const std::optional<QString> &headline)
{
    Content c;
    c.title = headline ? *headline : message.from.display();
    c.subtitle = message.subject;
    if (store.accounts().size() >= 2) {
        if (const Account *account = store.account(message.accountID))
            c.subtitle = u"To "_qs + account->name + u" ("_qs + title(account->provider) + u") \u00b7 "_qs + message.subject;
    }
    c.body = message.code ? u"Code "_qs + *message.code : message.preview;
    return c;
}

QString Notifier::plainBody(const QString &text)
{
    return text.toHtmlEscaped();
}

Notifier::Notifier(QDBusConnection bus) : m_bus(std::move(bus)) {}

void Notifier::post(const MessageSummary &message, const MailStore &store, const std::optional<QString> &headline)
{
    const Content c = content(message, store, headline);
    const QString body = c.body.isEmpty() ? c.subtitle : c.subtitle + u'\n' + c.body;
    notify(c.title, body, message.id);
}

void Notifier::postText(const QString &title, const QString &body)
{
    notify(title, body, QString());
}

std::optional<uint> Notifier::shown(const QString &messageID) const
{
    const auto found = m_shown.constFind(messageID);
    return found == m_shown.cend() ? std::nullopt : std::optional<uint>(*found);
}

void Notifier::notify(const QString &summary, const QString &body, const QString &messageID)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, u"Notify"_qs);
    const QVariantMap hints{{u"desktop-entry"_qs, u"wrenfield"_qs}};
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout). The
    // summary is always shown as plain text; only the body may be read as markup.
    call << u"Wrenfield"_qs << m_shown.value(messageID, 0u) << u"wrenfield"_qs << summary << plainBody(body)
         << QStringList() << hints << serviceDefaultTimeout;
    // Without a service the call comes back as an error, which is dropped with the watcher.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls, [this, watcher, messageID] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (!messageID.isEmpty() && reply.isValid())
            m_shown.insert(messageID, reply.value());
        watcher->deleteLater();
    });
}
