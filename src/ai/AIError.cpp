/*
 * Builds AIError values through named factories: off and empty carry fixed sentences, unavailable
 * and http the caller's. what() returns that sentence as UTF-8, kept in m_what for the error's
 * lifetime.
 */
#include "AIError.h"

// m_what is initialised last because it is declared last, so description() already sees m_kind and
// m_sentence; reordering the members would break this.
AIError::AIError(Kind kind, QString sentence)
    : m_kind(kind)
    , m_sentence(std::move(sentence))
    , m_what(description().toUtf8())
{
}

AIError AIError::unavailable(QString sentence)
{
    return AIError(Kind::unavailable, std::move(sentence));
}

AIError AIError::http(QString sentence)
{
    return AIError(Kind::http, std::move(sentence));
}

AIError AIError::off()
{
    return AIError(Kind::off, QString());
}

AIError AIError::empty()
{
    return AIError(Kind::empty, QString());
}

QString AIError::description() const
{
    switch (m_kind) {
    case Kind::off:
        return u"AI is off. Turn it on in Settings → AI."_qs;
    case Kind::empty:
        return u"The AI didn't answer."_qs;
    case Kind::unavailable:
    case Kind::http:
        break;
    }
    return m_sentence;
}

const char *AIError::what() const noexcept
{
    return m_what.constData();
}
