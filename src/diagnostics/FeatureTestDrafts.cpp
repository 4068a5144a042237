/*
 * Finds the first sample-account draft and rebuilds the outgoing message the draft editor starts
 * from. It focuses and selects the draft and opens it in a ComposerModel. The checks confirm that
 * subject and recipients carry over and that saving replaces the stored draft instead of adding
 * one. They also confirm that the reader then shows the saved draft and that a second save still
 * leaves the count where it began. The account's drafts are counted before the first save and
 * after each save.
 */
#include "FeatureTest.h"

#include "ComposerModel.h"
#include "HTMLText.h"
#include "MailStore.h"
#include "Uuid.h"

#include <QStringList>

#include <algorithm>

namespace {

// Counts over every stored message of the account, using the drafter's own test for what is a
// draft.
int draftCount(const MailStore &store, const QString &accountID)
{
    return int(std::count_if(store.messages().cbegin(), store.messages().cend(), [&](const MessageSummary &message) {
        return message.accountID == accountID && store.drafter().isDraft(message);
    }));
}

// The draft as the draft editor starts from it, with its body when one is loaded.
OutgoingMessage restoredDraft(const MailStore &store, const MessageSummary &draft)
{
    const MessageBody *body = store.body(draft.id);
    OutgoingMessage message;
    // A fresh id for the outgoing message; `draftUID` is what ties it to the stored draft.
    message.id = Uuid::make();
    message.accountID = draft.accountID;
    message.from = draft.from;
    message.to = draft.to;
    message.subject = draft.subject;
    // Without loaded HTML the preview is escaped and wrapped in a paragraph; the plain text falls
    // back to the preview as it is.
    message.html = body && body->html ? *body->html : u"<p>"_qs + HTMLText::escape(draft.preview) + u"</p>"_qs;
    message.text = body && body->text ? *body->text : draft.preview;
    message.sendAt = store.clock().now();
    message.draftUID = draft.uid;
    return message;
}

// Keeps only the addresses, in order, so the recipient check ignores display names but not order.
QStringList emailList(const QList<MailAddress> &addresses)
{
    QStringList list;
    for (const MailAddress &address : addresses)
        list.append(address.email);
    return list;
}

} // namespace

// Editing a sample draft keeps it, and each save stands in for the copy before it.
void FeatureTest::drafts(MailStore &store, const QSet<QString> &sampleAccountIDs)
{
    const auto found = std::find_if(store.messages().cbegin(), store.messages().cend(), [&](const MessageSummary &message) {
        return sampleAccountIDs.contains(message.accountID) && store.drafter().isDraft(message);
    });
    if (found == store.messages().cend()) {
        check(u"A sample draft"_qs, false, [] { return u"none"_qs; });
        return;
    }
    const MessageSummary draft = *found;
    const int before = draftCount(store, draft.accountID);
    const OutgoingMessage message = restoredDraft(store, draft);
    // The draft is focused before the editor is made, so after saving the reader check can see
    // what the store focuses.
    store.setFocusedID(draft.id);
    store.setSelectedIDs({draft.id});
    ComposeRequest request;
    request.kind = ComposeRequest::Kind::draft;
    const auto editor = std::make_shared<ComposerModel>(request, store, message);

    check(u"Editing a draft keeps its recipients and subject"_qs,
          editor->subject() == draft.subject && emailList(editor->to()) == emailList(draft.to),
          [&] { return editor->subject(); });

    editor->saveDraft();
    const int afterFirst = draftCount(store, draft.accountID);
    // The count must stay the same and the old id must be gone: before 2, after 2 with the id gone
    // passes; after 3 fails.
    check(u"Saving an edited draft replaces it instead of adding a copy"_qs,
          afterFirst == before && !store.messages().contains(draft.id),
          [&] { return u"%1 → %2"_qs.arg(before).arg(afterFirst); });

    // May be null when nothing is focused; the check treats that as a failure.
    const MessageSummary *open = store.focused();
    check(u"The saved draft stays open in the reader"_qs,
          open && store.drafter().isDraft(*open) && open->subject == draft.subject,
          [&] { return store.focusedID().value_or(u"nothing open"_qs); });

    editor->saveDraft();
    check(u"Saving it twice still leaves one copy"_qs, draftCount(store, draft.accountID) == before);
}
