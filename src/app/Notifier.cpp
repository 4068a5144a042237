#include "Notifier.h"

#include "ProviderKind.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// -1: the service's own default time on screen.
constexpr int serviceDefaultTimeout = -1;
// The action a click on the notification's body invokes.
const QString defaultAction = u"default"_qs;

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

Notifier::Notifier(QDBusConnection bus) : m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, objectPath, interface, u"ActionInvoked"_qs, this, SLOT(actionInvoked(uint, QString)));
    m_bus.connect(service, objectPath, interface, u"NotificationClosed"_qs, this, SLOT(notificationClosed(uint, uint)));
    // Whether the body is read as markup decides whether mail text is escaped, so posts wait for it.
    const QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, u"GetCapabilities"_qs);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls, [this, watcher] {
        const QDBusPendingReply<QStringList> reply = *watcher;
        m_available = reply.isValid();
        // Without an answer the text is escaped: shown literally at worst, never read as markup.
        capabilitiesAnswered(reply.isValid() ? reply.value() : QStringList{u"body-markup"_qs});
        watcher->deleteLater();
    });
}

bool Notifier::requestIfNeeded()
{
    if (!m_available || m_asked)
        return false;
    m_asked = true;
    return true;
}

void Notifier::capabilitiesAnswered(const QStringList &capabilities)
{
    m_markup = capabilities.contains(u"body-markup"_qs);
    const QList<Post> waiting = m_waiting.value_or(QList<Post>());
    m_waiting.reset();
    for (const Post &post : waiting)
        send(post);
}

void Notifier::post(const MessageSummary &message, const MailStore &store, const std::optional<QString> &headline)
{
    const Content c = content(message, store, headline);
    const QString body = c.body.isEmpty() ? c.subtitle : c.subtitle + u'\n' + c.body;
    notify({c.title, body, message.id});
}

void Notifier::postText(const QString &title, const QString &body)
{
    notify({title, body, QString()});
}

std::optional<uint> Notifier::shown(const QString &messageID) const
{
    const auto found = m_shown.constFind(messageID);
    return found == m_shown.cend() ? std::nullopt : std::optional<uint>(*found);
}

void Notifier::notify(Post post)
{
    if (!m_bus.isConnected())
        return;
    if (m_waiting)
        m_waiting->append(std::move(post));
    else
        send(post);
}

void Notifier::send(const Post &post)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, objectPath, interface, u"Notify"_qs);
    const QVariantMap hints{{u"desktop-entry"_qs, u"wrenfield"_qs}};
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout). The
    // summary is always shown as plain text; only the body may be read as markup.
    call << u"Wrenfield"_qs << m_shown.value(post.messageID, 0u) << u"wrenfield"_qs << post.summary
         << (m_markup ? plainBody(post.body) : post.body) << QStringList{defaultAction, u"Show"_qs} << hints
         << serviceDefaultTimeout;
    // Without a service the call comes back as an error, which is dropped with the watcher.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls, [this, watcher, messageID = post.messageID] {
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isValid()) {
            if (!messageID.isEmpty())
                m_shown.insert(messageID, reply.value());
            m_announced.insert(reply.value(), messageID);
        }
        watcher->deleteLater();
    });
}

void Notifier::actionInvoked(uint id, const QString &action)
{
    // The service tells every client of every click: only our own notifications count.
    const auto found = m_announced.constFind(id);
    if (action != defaultAction || found == m_announced.cend() || !m_onClick)
        return;
    m_onClick(found->isEmpty() ? std::nullopt : std::optional<QString>(*found));
}

void Notifier::notificationClosed(uint id, uint)
{
    const QString messageID = m_announced.take(id);
    // A later post for the message starts a new notification instead of replacing a closed one.
    if (!messageID.isEmpty() && m_shown.value(messageID) == id)
        m_shown.remove(messageID);
}
