/*
 * Recognises known refusals from the host given by imapHost() and turns them into a fixed
 * description plus recovery steps. make() alone decides whether a reply qualifies. It returns an
 * error whose diagnostic names the refusal and the phase. what() gives the same fixed description
 * for every instance, because utf8 comes from the static errorDescription.
 */
#include "MicrosoftIMAPAccessError.h"

MicrosoftIMAPAccessError::MicrosoftIMAPAccessError(QString diagnostic_)
    : diagnostic(std::move(diagnostic_)), utf8(errorDescription().toUtf8())
{
}

const QString &MicrosoftIMAPAccessError::imapHost()
{
    static const QString host = u"outlook.office365.com"_qs;
    return host;
}

std::optional<MicrosoftIMAPAccessError> MicrosoftIMAPAccessError::make(const QString &serverReply, const QString &host,
                                                                       bool duringSignIn)
{
    // The host match ignores case, so any other server gets nothing whatever it replies.
    if (host.compare(imapHost(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The reply is lowered once, so each phrase test below ignores case.
    const QString reply = serverReply.toLower();
    const bool notConnected = reply.contains(u"authenticated but not connected"_qs);
    const bool unavailable = reply.contains(u"server unavailable. 15"_qs);
    // A disabled refusal needs both words: "IMAP is disabled for this user" matches, but "Account
    // disabled" does not.
    const bool disabled = reply.contains(u"imap"_qs)
        && (reply.contains(u"disabled"_qs) || reply.contains(u"not enabled"_qs));
    if (!notConnected && !unavailable && !disabled)
        return std::nullopt;
    QString text;
    // When several phrases match, the first in this order picks the text.
    if (notConnected)
        text = u"Microsoft returned “User is authenticated but not connected” during "_qs;
    else if (unavailable)
        text = u"Microsoft returned “Server unavailable. 15” during "_qs;
    else
        text = u"Microsoft reported that IMAP is disabled during "_qs;
    // Example: a disabled refusal outside sign-in ends with "is disabled during mailbox
    // verification."
    text += duringSignIn ? u"IMAP sign-in"_qs : u"mailbox verification"_qs;
    text += u'.';
    return MicrosoftIMAPAccessError(text);
}

QString MicrosoftIMAPAccessError::errorDescription()
{
    return u"Microsoft sign-in finished, but Outlook couldn’t open the mailbox over IMAP."_qs;
}

QString MicrosoftIMAPAccessError::recoverySteps(ProviderKind kind)
{
    // Only the outlook kind gets self-service steps; every other kind points the user to an
    // administrator.
    if (kind == ProviderKind::outlook)
        return u"Open Outlook settings with this same account. Under Forwarding and IMAP, turn on “Let devices and apps "
               u"use IMAP” and save. If it’s already on, check Microsoft Recent activity and confirm the matching "
               u"sign-in if prompted."_qs;
    return u"Ask your Microsoft 365 administrator to check that IMAP is enabled for this mailbox, then try connecting "
           u"again."_qs;
}

const QString &MicrosoftIMAPAccessError::outlookSettings()
{
    static const QString url = u"https://outlook.live.com/mail/0/options/mail/forwarding"_qs;
    return url;
}

const QString &MicrosoftIMAPAccessError::recentActivity()
{
    static const QString url = u"https://account.microsoft.com/activity"_qs;
    return url;
}
