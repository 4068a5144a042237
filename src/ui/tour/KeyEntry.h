#pragma once

#include "AIProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class MailStore;

// The AI page's form for a hosted service's API key. Saving waits for the keychain: only a stored
// key makes its service the provider and closes the form; a refused write keeps the form open with
// the keychain's sentence and leaves the provider as it was. The typed key never leaves this object
// except towards the keyring. Main thread only.
class KeyEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the tour")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // The raw value of the service the key is for.
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The keychain's sentence for the last refused write; empty otherwise.
    Q_PROPERTY(QString refusal READ refusal NOTIFY changed)
    // [{provider, title}]: the services of the form, in the picker's order.
    Q_PROPERTY(QVariantList services READ services CONSTANT)

public:
    explicit KeyEntry(MailStore &store, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString provider() const;
    QString placeholder() const;
    bool canSave() const;
    bool saving() const { return m_saving; }
    QString refusal() const { return m_refusal; }
    static QVariantList services();

    // Opens empty on the service in use when it is one of the form's, else on OpenAI.
    Q_INVOKABLE void start();
    Q_INVOKABLE void cancel();
    // Keeps what was typed.
    Q_INVOKABLE void choose(const QString &provider);
    Q_INVOKABLE void type(const QString &key);
    // Stores the trimmed key; a blank key, or one already being stored, does nothing.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void openKeyPage() const;

signals:
    void changed();

private:
    static QCoro::Task<> save(QPointer<KeyEntry> self, QString key, AIProvider provider);

    MailStore &m_store;
    bool m_open = false;
    bool m_saving = false;
    AIProvider m_provider = AIProvider::openAI;
    QString m_key;
    QString m_refusal;
};
