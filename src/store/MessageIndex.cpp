/*
 * Keeps three lookup maps in step with the message table: add files a message's id under its
 * lower-cased sender, under its thread key and, when it has a Message-ID, under its account and
 * Message-ID pair; remove takes out the same three entries and drops any key left with nothing
 * under it.
 */
#include "MessageIndex.h"

#include "UnicodeText.h"

void MessageIndex::add(const MessageSummary &message)
{
    bySender[UnicodeText::qtLowered(message.from.email)].insert(message.id);
    threads[message.threadKey()].append(message.id);
    if (!message.messageID.isEmpty())
        copies[{message.accountID, message.messageID}].append(message.id);
}

void MessageIndex::remove(const MessageSummary &message)
{
    const auto sender = bySender.find(UnicodeText::qtLowered(message.from.email));
    if (sender != bySender.end()) {
        sender->remove(message.id);
        if (sender->isEmpty())
            bySender.erase(sender);
    }
    const auto thread = threads.find(message.threadKey());
    if (thread != threads.end()) {
        thread->removeOne(message.id);
        if (thread->isEmpty())
            threads.erase(thread);
    }
    // A message without a Message-ID was never filed among the copies, so there is nothing to take
    // out.
    if (message.messageID.isEmpty())
        return;
    const auto copy = copies.find({message.accountID, message.messageID});
    if (copy != copies.end()) {
        copy->removeOne(message.id);
        if (copy->isEmpty())
            copies.erase(copy);
    }
}

bool MessageIndex::sameEntries(const MessageSummary &a, const MessageSummary &b)
{
    return a.id == b.id && a.accountID == b.accountID && a.messageID == b.messageID
           && a.from.email == b.from.email && a.threadRoot() == b.threadRoot();
}
