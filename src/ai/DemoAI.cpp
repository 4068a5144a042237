#include "DemoAI.h"

QString DemoAI::summary(const MessageSummary &message, const QList<MessageSummary> &thread)
{
    Q_UNUSED(thread);
    // The people named here are those of the sample mailbox: the pricing-page mail's sender, the dinner
    // invitation's sender and the second invitee named in it.
    if (message.subject.startsWith(u"Issue 114"))
        return u"This week's issue is about tools that leave room for the work: open where you left off, keep replies close, let the keyboard lead, stay quiet by default and keep data on this computer. Nothing for you to do."_qs;
    if (message.subject.startsWith(u"Q4 roadmap"))
        return u"Tobin wants two changes to the pricing page: the yearly plan's monthly price, and the FAQ above the comparison table. He needs your comments by Friday to share the draft on Monday."_qs;
    if (message.subject.startsWith(u"Dinner"))
        return u"Jonas is booking the corner place on Elm and 5th for Saturday at 7:30 and needs to know by Thursday if you and Elena are coming."_qs;
    return message.from.display() + u" writes about “"_qs + message.subject + u"”. "_qs + message.preview;
}

QString DemoAI::reply(const MessageSummary &message, const QString &instruction, const QString &me)
{
    const QString lower = instruction.toLower();
    QString body;
    if (lower.contains(u"not interested"))
        body = u"Thank you for thinking of me. I'm not interested at the moment, but I appreciate you reaching out."_qs;
    // A plain substring test: "in" also matches inside words such as "thinking".
    else if (lower.contains(u"yes") || lower.contains(u"in"))
        body = u"Yes, count me in. Thanks for organising!"_qs;
    else
        body = instruction.left(1).toUpper() + instruction.mid(1);
    return u"Hi "_qs + message.from.firstName() + u",\n\n"_qs + body + u"\n\nBest,\n"_qs + me;
}
