/*
 * Maps store status codes to user-facing sentences, and groups the codes that mean the store was
 * unreachable or refused.
 */
#include "KeychainStatus.h"

QString KeychainStatus::message(std::int32_t status)
{
    switch (status) {
    case success:
        return u"No error."_qs;
    case userCancelled:
        return u"The user cancelled the operation."_qs;
    case ioError:
        return u"The secret store reported an error."_qs;
    case authFailed:
        return u"The user name or passphrase you entered is not correct."_qs;
    case notAvailable:
        return u"No keychain is available. You may need to restart your computer."_qs;
    case duplicateItem:
        return u"The specified item already exists in the keychain."_qs;
    case itemNotFound:
        return u"The specified item could not be found in the keychain."_qs;
    case interactionNotAllowed:
        return u"User interaction is not allowed."_qs;
    case timedOut:
        return u"The keychain didn't answer in time."_qs;
    default:
        // Unknown codes give an empty text, which WriteError replaces with the bare number.
        return {};
    }
}

bool KeychainStatus::isRefusal(std::int32_t status)
{
    // Six codes count as refusals; success, itemNotFound, duplicateItem and any unknown code do
    // not.
    return status == interactionNotAllowed || status == authFailed || status == userCancelled
        || status == notAvailable || status == timedOut || status == ioError;
}
