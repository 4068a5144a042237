/*
 * Classifies a captured exception by rethrowing it and matching the two error types that have a
 * cancelled kind; any other type is no cancellation.
 */
#include "ErrorDescription.h"

#include "MailError.h"
#include "OAuthError.h"

namespace ErrorDescription {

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
