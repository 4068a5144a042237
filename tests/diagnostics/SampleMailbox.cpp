#include "SampleMailbox.h"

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

SampleMailbox::SampleMailbox() : store(withMemoryKeychain(root))
{
}
