#pragma once

#include "AIProvider.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The API keys of the hosted AI providers, one keychain item each ("ai:openai", "ai:anthropic",
// "ai:gemini", "ai:xai", "ai:custom"). Every other provider takes no key: `key` gives none and
// `setKey` does nothing. Keys are never logged.
class AIKeyring : public QObject {
    Q_OBJECT

public:
    static AIKeyring &shared();

    // The providers with a non-empty key stored, as of the last `reload` or `setKey`.
    const QSet<AIProvider> &saved() const { return m_saved; }

    // Reads which providers have a key; in a test mode `saved` becomes empty without reading.
    QCoro::Task<> reload();
    // Whether `reload` has run.
    bool loaded() const { return m_loaded; }
    // The stored key trimmed; none when the provider takes no key, has none, or it is blank.
    QCoro::Task<std::optional<QString>> key(AIProvider provider);
    // Stores the trimmed key, or deletes the item when it is blank. None when the change was stored;
    // else the keychain's sentence for its refusal, and `saved` stays as it was.
    QCoro::Task<std::optional<QString>> setKey(QString key, AIProvider provider);
    // For views: loads once on first use.
    QCoro::Task<bool> hasKey(AIProvider provider);

    // Does nothing in a test mode. Otherwise the OpenAI key becomes the Custom AI key when Custom AI
    // has none; the OpenAI key is deleted once Custom AI holds the same key.
    QCoro::Task<> moveOldKeyToCustom();

    // The keychain item of a provider; empty for one that takes no key.
    static QString account(AIProvider provider);

signals:
    void savedChanged();

private:
    AIKeyring() = default;
    void setSaved(QSet<AIProvider> saved);

    QSet<AIProvider> m_saved;
    bool m_loaded = false;
};
