/*
 * Makes up two copies of one message in a single account, one in the Inbox and one in its archive
 * folder. It checks that the codes smart box lists them as a single row, the Inbox copy, and that
 * removing the archive copy leaves the box's count unchanged. Both copies are cloned from the
 * first inbox message with a Message-ID, so they share its account. Afterwards both copies are
 * removed and the earlier selection is restored.
 */
#include "FeatureTest.h"

#include "MailStore.h"
#include "Timestamp.h"

// One message that an account holds in its Inbox and its archive folder is one row, the Inbox copy, and
// the smart box counts count it once. The two copies are made up and taken out again.
void FeatureTest::copies(MailStore &store)
{
    // `base` points into the store's messages and is read only before `setMessage` changes the
    // store.
    const MessageSummary *base = nullptr;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) == FolderRole::inbox && !message.messageID.isEmpty()) {
            base = &message;
            break;
        }
    }
    std::optional<Folder> archive;
    if (base)
        archive = store.folder(base->accountID, FolderRole::archive);
    // Also reached when no inbox message has a Message-ID; the group then ends with one failed
    // check.
    if (!archive) {
        check(u"A sample account with an archive"_qs, false, [] { return QString(); });
        return;
    }

    MessageSummary inboxCopy = *base;
    inboxCopy.id = u"copy-inbox"_qs;
    // The shared Message-ID is what makes the two entries one message; their different ids let the
    // store hold both.
    inboxCopy.messageID = u"copy-check@example.com"_qs;
    // A code and the current date let the copies show in the codes smart box that the checks open.
    inboxCopy.code = u"731942"_qs;
    inboxCopy.date = Timestamp::now();
    inboxCopy.subject = u"Your verification code"_qs;
    MessageSummary archiveCopy = inboxCopy;
    archiveCopy.id = u"copy-archive"_qs;
    // The archive copy differs from the Inbox copy only in id, folder and uid.
    archiveCopy.folderRawPath = archive->rawPath;
    archiveCopy.uid = 990001;
    store.setMessage(inboxCopy);
    store.setMessage(archiveCopy);

    const MailboxSelection saved = store.selection();
    const MailboxSelection codes = MailboxSelection::box(SmartBox::codes);
    store.setSelection(codes);
    QList<QString> rows;
    for (const ListItem &item : store.listItems()) {
        if (item.message.messageID == inboxCopy.messageID)
            rows.append(item.message.id);
    }
    check(u"A message in Inbox and All Mail is one row"_qs, rows.size() == 1,
          [=] { return QString::number(rows.size()); });
    check(u"…the Inbox copy"_qs, !rows.isEmpty() && rows.first() == inboxCopy.id,
          [=] { return rows.isEmpty() ? u"nil"_qs : rows.first(); });

    // Counted with both copies present. Removing the archive copy must not change it: 3 with and 3
    // without passes, 4 and 3 fails.
    const int withCopy = store.mailLists().smartBoxCounts().value(SmartBox::codes);
    store.removeMessage(archiveCopy.id);
    const int withoutCopy = store.mailLists().smartBoxCounts().value(SmartBox::codes);
    check(u"…and it counts once"_qs, withoutCopy == withCopy, [&] {
        return QString::number(withCopy) + u" with the copy, "_qs
            + QString::number(store.mailLists().smartBoxCounts().value(SmartBox::codes)) + u" without"_qs;
    });

    // The Inbox copy is removed only after both counts have been read.
    store.removeMessage(inboxCopy.id);
    store.setSelection(saved);
}
