/*
 * Holds the state of the API-key form and drives the keychain write. start() opens the form,
 * choose() and type() edit it, and submit() marks it as saving and launches the save() coroutine
 * with a copy of the trimmed key. When the keyring answers, save() first checks that the object
 * still exists. It then either records the refusal and leaves the form open, or switches the
 * settings to the chosen service and closes the form. Every visible change emits the single
 * changed() signal that all properties share.
 */
#include "KeyEntry.h"

#include "AIKeyring.h"
#include "AIProviders.h"
#include "EnumCases.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <QDesktopServices>
#include <QVariantMap>

KeyEntry::KeyEntry(MailStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QString KeyEntry::provider() const
{
    return rawValue(m_provider);
}

QString KeyEntry::placeholder() const
{
    return AIProviders::keyPlaceholder(m_provider).value_or(QString());
}

bool KeyEntry::canSave() const
{
    // A key that is empty after trimming cannot be saved, and nothing can be saved while a write
    // is pending.
    return !m_saving && !UnicodeText::trimmed(m_key).isEmpty();
}

QVariantList KeyEntry::services()
{
    QVariantList list;
    for (const AIProvider provider : AIProviders::apiProviders())
        list.append(QVariantMap{{u"provider"_qs, rawValue(provider)}, {u"title"_qs, title(provider)}});
    return list;
}

void KeyEntry::start()
{
    const AIProvider inUse = m_store.settings().aiProvider;
    // A provider in use that is not one of the form's services falls back to OpenAI.
    m_provider = AIProviders::apiProviders().contains(inUse) ? inUse : AIProvider::openAI;
    m_key.clear();
    m_refusal.clear();
    m_open = true;
    emit changed();
}

void KeyEntry::cancel()
{
    // A write under way ends on its own: stored, it closes the form; refused, it leaves it open.
    if (!m_open || m_saving)
        return;
    m_open = false;
    m_key.clear();
    m_refusal.clear();
    emit changed();
}

void KeyEntry::choose(const QString &provider)
{
    const std::optional<AIProvider> value = enumFromRawValue<AIProvider>(provider);
    // Unknown raw values are ignored, and the service cannot change while a write is pending, so
    // the provider stays that of the key being written.
    if (!value || !AIProviders::apiProviders().contains(*value) || m_saving)
        return;
    m_provider = *value;
    emit changed();
}

void KeyEntry::type(const QString &key)
{
    // Retyping the same text emits nothing.
    if (key == m_key)
        return;
    m_key = key;
    emit changed();
}

void KeyEntry::submit()
{
    if (!m_open || !canSave())
        return;
    m_saving = true;
    m_refusal.clear();
    emit changed();
    // The key and provider are passed by value, so typing during the write does not change what is
    // stored; the task runs on without being awaited here.
    save(QPointer(this), UnicodeText::trimmed(m_key), m_provider);
}

QCoro::Task<> KeyEntry::save(QPointer<KeyEntry> self, QString key, AIProvider provider)
{
    const std::optional<QString> refusal = co_await AIKeyring::shared().setKey(std::move(key), provider);
    // The QPointer becomes null if the form was destroyed during the wait, and then nothing more
    // is touched.
    if (!self)
        co_return;
    self->m_saving = false;
    // On a refusal, the typed key and the open form are kept so the user can retry.
    if (refusal) {
        self->m_refusal = *refusal;
        emit self->changed();
        co_return;
    }
    // The provider setting changes only after the key has been stored.
    self->m_store.changeSettings([provider](AppSettings &s) { s.aiProvider = provider; });
    self->m_open = false;
    self->m_key.clear();
    emit self->changed();
}

void KeyEntry::openKeyPage() const
{
    // A service with no key page opens nothing.
    if (const std::optional<QUrl> page = AIProviders::keyPage(m_provider))
        QDesktopServices::openUrl(*page);
}
