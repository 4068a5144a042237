/*
 * Builds OAuthError values and their user-facing text. The constructor renders errorDescription()
 * into UTF-8 once, so what() can return a pointer that stays valid as long as the error object.
 */
#include "OAuthError.h"

OAuthError::OAuthError(Kind k, QString t, QString c, OAuthProvider p)
    : kind(k)
    , provider(p)
    , text(std::move(t))
    , code(std::move(c))
{
    // This runs after every member is set, because the notConfigured sentence needs the provider
    // and other kinds need the text.
    m_utf8 = errorDescription().toUtf8();
}

OAuthError OAuthError::notConfigured(OAuthProvider provider)
{
    return {Kind::notConfigured, {}, {}, provider};
}

OAuthError OAuthError::rejected(const QString &code, const QString &message)
{
    // The message goes into text and the provider's code into code.
    return {Kind::rejected, message, code};
}

QString OAuthError::errorDescription() const
{
    // Kinds with a fixed sentence ignore text, except listener, which appends it. Every other kind
    // shows text unchanged.
    switch (kind) {
    case Kind::notConfigured:
        return u"This copy of Wrenfield doesn't include "_qs + title(provider) + u" sign-in."_qs;
    case Kind::listener:
        return u"Couldn't wait for the browser's answer: "_qs + text;
    case Kind::cancelled:
        return u"Sign-in cancelled."_qs;
    case Kind::timedOut:
        return u"The browser didn't come back in time. Try again."_qs;
    case Kind::stateMismatch:
        return u"The answer from the browser didn't match this sign-in, so it was ignored. Try again."_qs;
    case Kind::denied:
    case Kind::server:
    case Kind::needsSignIn:
    case Kind::adminApproval:
    case Kind::rejected:
    case Kind::unreachable:
    case Kind::missingPermission:
        break;
    }
    return text;
}

bool OAuthError::endsSignIn(const QString &code, const QString &description)
{
    static const QStringList endingCodes{u"invalid_grant"_qs, u"interaction_required"_qs, u"consent_required"_qs,
                                         u"login_required"_qs};
    // An exact match on the code is enough on its own.
    if (endingCodes.contains(code))
        return true;
    // Microsoft puts its AADSTS error number into the description, not the code.
    static const QStringList endingNumbers{u"AADSTS50173"_qs, u"AADSTS70008"_qs,  u"AADSTS700082"_qs, u"AADSTS700084"_qs,
                                           u"AADSTS65001"_qs, u"AADSTS50076"_qs, u"AADSTS50079"_qs,  u"AADSTS50078"_qs,
                                           u"AADSTS50133"_qs, u"AADSTS50057"_qs, u"AADSTS50055"_qs};
    // This is a substring search: a listed number anywhere in the description counts.
    for (const QString &number : endingNumbers) {
        if (description.contains(number))
            return true;
    }
    return false;
}
