/*
 * Gives tests a sample mailbox store in a temporary directory, backed by an in-memory keychain and
 * optionally prepared for a deep run. It also lets a test rewrite or drop every stored message
 * summary in one pass.
 */
#include "SampleMailbox.h"

#include "DeepTest.h"
#include "Keychain.h"
#include "MemoryKeychainBackend.h"

namespace {

// The keychain goes in before the store reads it.
QString withMemoryKeychain(const QTemporaryDir &root)
{
    Keychain::setBackend(std::make_shared<MemoryKeychainBackend>());
    return root.path();
}

} // namespace

// The helper runs inside the member initializer, so the keychain backend is already set when the
// store's constructor reads it.
SampleMailbox::SampleMailbox(Use use) : store(withMemoryKeychain(root))
{
    if (use == Use::deepRun)
        DeepTest::prepare(store);
}

void SampleMailbox::editMessages(const std::function<bool(MessageSummary &)> &edit)
{
    MessageTable messages = store.messages();
    const QList<QString> ids = messages.keys();
    for (const QString &id : ids) {
        // A false return drops the message. Nothing reaches the store until setMessages writes the
        // whole edited table back after the loop.
        if (!edit(*messages.edit(id)))
            messages.remove(id);
    }
    store.setMessages(std::move(messages));
}
