#include "ErrorDescription.h"

#include "Keychain.h"
#include "MailError.h"
#include "OAuthError.h"

namespace ErrorDescription {

QString of(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OAuthError &e) {
        return e.errorDescription();
    } catch (const MailError &e) {
        return e.errorDescription();
    } catch (const Keychain::AccessError &e) {
        return e.errorDescription();
    } catch (const Keychain::WriteError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"unknown error"_qs;
    }
}

bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        return e.kind == MailError::Kind::cancelled;
    } catch (const OAuthError &e) {
        return e.kind == OAuthError::Kind::cancelled;
    } catch (...) {
        return false;
    }
}

} // namespace ErrorDescription
