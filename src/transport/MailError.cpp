/*
 * Builds the user's sentence for each error kind and caches its UTF-8 form at construction, so
 * what() returns a pointer that lives as long as the error.
 */
#include "MailError.h"

MailError::MailError(Kind kind_, QString text_) : kind(kind_), text(std::move(text_))
{
    utf8 = errorDescription().toUtf8();
}

QString MailError::errorDescription() const
{
    switch (kind) {
    case Kind::connect:
        return u"Couldn't reach the server: "_qs + text;
    case Kind::auth:
        // An auth error with empty text falls back to a fixed sentence.
        return text.isEmpty() ? u"The server didn't take the password."_qs : text;
    case Kind::tokenRefused:
    case Kind::server:
        return text;
    case Kind::protocolError:
        return u"Unexpected answer from the server: "_qs + text;
    case Kind::closed:
        return u"The server closed the connection."_qs;
    case Kind::timeout:
        return u"The server took too long to answer."_qs;
    case Kind::cancelled:
        return u"Cancelled."_qs;
    }
    return text;
}

QString MailError::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MailError &e) {
        return e.errorDescription();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Anything that is not a std::exception reads like a closed connection.
        return closed().errorDescription();
    }
}
