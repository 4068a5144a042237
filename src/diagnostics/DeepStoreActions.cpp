/*
 * storeActions runs a fixed sequence of helper steps against one shared MailStore holding the
 * sample mailbox. Each step picks its own view through show and setCategory, acts, checks the
 * result with DeepTest::check, and usually reverses what it changed by undo, a second toggle or
 * removal. That leaves later steps a mailbox much as they found it. A step that finds nothing to
 * act on returns without a check. The order of steps matters: archiving hands its ids to
 * labelling, and tabMove reads the Primary list that pinning leaves selected.
 */
#include "DeepTest.h"

#include "ConsoleChecks.h"
#include "MailStore.h"
#include "SmartFolderMatcher.h"
#include "Timestamp.h"

#include <algorithm>

// The store's mailbox actions on the sample mailbox, and the lists and counts it derives: moves and their
// undo, archiving, labels, pins, tab moves, local state kept over a fresh copy from the server, Trash and
// deleting for good, a snooze that ran out while the application was closed, accepting a new sender,
// unread counts, conversations, reply recipients, suggestions, contacts, activity and smart-folder rules.

namespace {

// A colleague at the user's own studio domain and an outside sender at a domain of their family name.
const QString nameA = u"elena"_qs;
// Used only by the "any rule" smart folder, next to nameA.
const QString nameB = u"hannah"_qs;
// The user's first name begins so, and so does one other contact's address.
const QString userPrefix = u"noo"_qs;
// Set as Reply-To on a copy of an inbox message to test where a plain reply goes.
const QString replyToFixture = u"replies@list.example.org"_qs;
// Passed as the limit to every suggestion lookup.
constexpr int suggestionLimit = 6;
// One hour, in seconds, for the first snooze.
constexpr double snoozeAhead = 3600;
// The snooze is then rewritten to have ended this many seconds ago.
constexpr double ranOutAgo = 60;

// The selection is set first and the Primary tab after it, so every list read afterwards is the
// Primary tab of that selection.
void primary(MailStore &store, const MailboxSelection &selection)
{
    DeepTest::show(store, selection);
    store.setCategory(InboxCategory::primary);
}

// Matches on messageID and accountID rather than on id. The pointer refers into store.messages()
// and is read before the next change to the store.
const MessageSummary *copyOf(const MailStore &store, const MessageSummary &message)
{
    for (const MessageSummary &each : store.messages()) {
        if (each.messageID == message.messageID && each.accountID == message.accountID)
            return &each;
    }
    return nullptr;
}

// Step 2: a message and the first folder of role `other` of its account.
std::optional<std::pair<MessageSummary, Folder>> ownFolderMove(const MailStore &store, const MessageSummary &first)
{
    // Returns the first folder with the role "other", in the order of the account's folder list.
    const auto otherFolder = [&store](const QString &accountID) -> std::optional<Folder> {
        for (const Folder &folder : store.folders().value(accountID)) {
            if (folder.role == FolderRole::other)
                return folder;
        }
        return std::nullopt;
    };
    // The preferred case: the given message's own account has such a folder, so that message is
    // moved.
    if (std::optional<Folder> folder = otherFolder(first.accountID))
        return std::make_pair(first, *folder);
    // Otherwise takes the first account, in store order, that has such a folder, with its first
    // inbox message. If that account has no inbox message, the result is empty and later accounts
    // are not tried.
    for (const Account &account : store.accounts()) {
        const std::optional<Folder> folder = otherFolder(account.id);
        if (!folder)
            continue;
        for (const MessageSummary &message : store.messages()) {
            if (message.accountID == account.id && store.role(message) == FolderRole::inbox)
                return std::make_pair(message, *folder);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void moves(MailStore &store, const MessageSummary &first)
{
    const std::optional<std::pair<MessageSummary, Folder>> move = ownFolderMove(store, first);
    if (!move)
        return;
    const auto &[message, folder] = *move;
    // The undo detail is printed only when the moved message is the one the caller passed;
    // otherwise it is an empty string.
    const bool sameAsFirst = message.id == first.id;
    store.move(QList<QString>{message.id}, folder);
    const MessageSummary *moved = copyOf(store, message);
    DeepTest::check(u"Move to a folder of your own"_qs, moved && moved->folderRawPath == folder.rawPath,
                    [moved] { return moved ? moved->folderRawPath : u"gone"_qs; });
    // One undo must bring the message back to an inbox folder.
    store.undoLast();
    const MessageSummary *back = copyOf(store, message);
    DeepTest::check(u"Undo the move"_qs, back && store.role(*back) == FolderRole::inbox, [&store, back, sameAsFirst] {
        if (!sameAsFirst)
            return QString();
        return back ? rawValue(store.role(*back)) : u"gone"_qs;
    });
}

// Gives the ids it archived and brought back.
QList<QString> archiving(MailStore &store)
{
    primary(store, MailboxSelection::allInboxes());
    QList<QString> ids;
    // Takes up to the first three rows; with fewer rows ids is shorter and the counts below follow
    // its size.
    for (const ListItem &row : store.listItems().first(std::min<qsizetype>(3, store.listItems().size())))
        ids.append(row.message.id);
    const qsizetype before = store.listItems().size();
    // Each message is moved on its own, so three separate undo entries are recorded.
    for (const QString &id : std::as_const(ids))
        store.move(QList<QString>{id}, FolderRole::archive, u"Archived"_qs);
    DeepTest::check(u"Archiving three one by one"_qs, store.listItems().size() == before - ids.size(), [&store, before] {
        return QString::number(before) + u" → "_qs + QString::number(store.listItems().size());
    });
    // One undoLast per archived message, reversing the moves from the last one back.
    for (qsizetype i = 0; i < ids.size(); ++i)
        store.undoLast();
    DeepTest::check(u"Three undos bring all three back"_qs, store.listItems().size() == before, [&store, before] {
        return QString::number(store.listItems().size()) + u" of "_qs + QString::number(before);
    });
    // The returned ids are back in the inbox by now; labelling reuses them.
    return ids;
}

// A missing message counts as a mismatch. An empty id list gives true.
bool everyLabelled(const MailStore &store, const QList<QString> &ids, const QString &labelID, bool on)
{
    return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
        return store.messages().contains(id) && store.messages().value(id).labelIDs.contains(labelID) == on;
    });
}

void labelling(MailStore &store, const QList<QString> &ids)
{
    // Without any label there is nothing to test.
    if (store.labels().isEmpty())
        return;
    const QString labelID = store.labels().first().id;
    store.organiser().setLabel(labelID, true, ids);
    DeepTest::check(u"Labelling several messages at once"_qs, everyLabelled(store, ids, labelID, true));
    store.organiser().setLabel(labelID, false, ids);
    DeepTest::check(u"…and taking it off again"_qs, everyLabelled(store, ids, labelID, false));
}

void pinning(MailStore &store)
{
    primary(store, MailboxSelection::allInboxes());
    if (store.listItems().isEmpty())
        return;
    // The last row of the list is taken, so the message has to rise to the top to pass.
    const QString pinned = store.listItems().last().message.id;
    store.organiser().togglePin(QList<QString>{pinned});
    DeepTest::check(u"A pinned older message goes to the top"_qs,
                    !store.listItems().isEmpty() && store.listItems().first().message.id == pinned);
    // A second toggle unpins it, so later steps see the usual order.
    store.organiser().togglePin(QList<QString>{pinned});
}

void tabMove(MailStore &store)
{
    // Reads the first row of the Primary list that pinning left selected.
    if (store.listItems().isEmpty())
        return;
    const QString moved = store.listItems().first().message.id;
    store.organiser().setCategory(InboxCategory::updates, QList<QString>{moved});
    // The tab is shown only after the move; both the message and the view go back to Primary
    // afterwards.
    store.setCategory(InboxCategory::updates);
    DeepTest::check(u"Moved to Updates shows in Updates"_qs,
                    std::any_of(store.listItems().cbegin(), store.listItems().cend(),
                                [&moved](const ListItem &row) { return row.message.id == moved; }));
    store.organiser().setCategory(InboxCategory::primary, QList<QString>{moved});
    store.setCategory(InboxCategory::primary);
}

void freshCopy(MailStore &store)
{
    if (store.listItems().isEmpty() || store.labels().isEmpty())
        return;
    // Taken by value, so the copy below starts from the list's version of the message.
    const MessageSummary original = store.listItems().first().message;
    const QString labelID = store.labels().first().id;
    store.organiser().togglePin(QList<QString>{original.id});
    store.organiser().setLabel(labelID, true, {original.id});
    // A new copy from the server knows nothing of what was set on this side.
    MessageSummary copy = original;
    copy.pinned = false;
    copy.labelIDs.clear();
    // apply is expected to write the locally set pin and label back onto the server copy.
    store.localState().apply(copy);
    DeepTest::check(u"Pin and label survive a fresh copy from the server"_qs,
                    copy.pinned && copy.labelIDs.contains(labelID));
    // Toggling the pin and removing the label restore the message for the steps that follow.
    store.organiser().togglePin(QList<QString>{original.id});
    store.organiser().setLabel(labelID, false, {original.id});
}

void deleting(MailStore &store)
{
    DeepTest::show(store, MailboxSelection::allTrash());
    primary(store, MailboxSelection::allInboxes());
    if (store.listItems().isEmpty())
        return;
    // The last row of the Primary list is the one trashed.
    const MessageSummary doomed = store.listItems().last().message;
    store.trash(QList<QString>{doomed.id});
    std::optional<QString> inTrash;
    // The Trash copy is looked up by messageID and Trash role, not by doomed.id.
    for (const MessageSummary &message : store.messages()) {
        if (message.messageID == doomed.messageID && store.role(message) == FolderRole::trash) {
            inTrash = message.id;
            break;
        }
    }
    // If no Trash copy turns up, a failed check is recorded and deleting for good is not tried.
    if (!inTrash) {
        DeepTest::check(u"Delete moves to Trash first"_qs, false);
        return;
    }
    store.deleteForever({*inTrash});
    // Both the Trash id and any message with the same messageID and account must be gone.
    DeepTest::check(u"Delete for ever removes it"_qs, !store.messages().contains(*inTrash) && !copyOf(store, doomed));
}

void snoozeRanOut(MailStore &store)
{
    primary(store, MailboxSelection::allInboxes());
    if (store.listItems().isEmpty())
        return;
    const QString id = store.listItems().first().message.id;
    // Snoozes the first Primary row one hour ahead, which takes it out of the list.
    store.snooze(QList<QString>{id}, Timestamp::now() + snoozeAhead);
    if (store.messages().contains(id)) {
        // As if the time passed while the application was closed: no wake-up has seen it yet.
        const double ranOut = Timestamp::now() - ranOutAgo;
        // Changes the saved meta and the summary together to a time 60 seconds past, with no
        // wake-up run in between.
        store.localState().update({id}, [ranOut](LocalMeta &meta, MessageSummary &message) {
            meta.snoozedUntil = ranOut;
            message.snoozedUntil = ranOut;
        });
    }
    // The launch wake-up has to find the expired snooze and bring the message back.
    store.wakeSchedule().wakeSnoozedOnLaunch();
    // Cleared when the message is gone from the store or no longer has a snoozedUntil.
    const bool cleared = !store.messages().contains(id) || !store.messages().value(id).snoozedUntil;
    // Listed means it is back in the current Primary list of All Inboxes.
    const bool listed = std::any_of(store.listItems().cbegin(), store.listItems().cend(),
                                    [&id](const ListItem &row) { return row.message.id == id; });
    DeepTest::check(u"A snooze that ran out while the app was closed comes back"_qs, cleared && listed);
}

void newSender(MailStore &store)
{
    // The first marked message in store order gives the sender; with none marked the step is
    // skipped.
    const auto marked = std::find_if(store.messages().cbegin(), store.messages().cend(),
                                     [](const MessageSummary &message) { return message.isNewSender; });
    if (marked == store.messages().cend())
        return;
    const QString sender = marked->from.email;
    store.organiser().acceptSender(sender);
    // The address is compared in lower case, so mail from the same sender in another case must be
    // cleared too.
    const QString lowered = sender.toLower();
    DeepTest::check(u"Accepting a new sender clears the mark on all their mail"_qs,
                    std::none_of(store.messages().cbegin(), store.messages().cend(), [&lowered](const MessageSummary &m) {
                        return m.isNewSender && m.from.email.toLower() == lowered;
                    }));
}

void counts(MailStore &store)
{
    QStringList mismatches;
    const QList<std::pair<MailboxSelection, QString>> boxes{
        {MailboxSelection::starred(), u"starred"_qs},       {MailboxSelection::allDrafts(), u"allDrafts"_qs},
        {MailboxSelection::allSpam(), u"allSpam"_qs},       {MailboxSelection::needsReply(), u"needsReply"_qs},
        {MailboxSelection::vips(), u"vips"_qs}};
    for (const auto &[box, name] : boxes) {
        DeepTest::show(store, box);
        // Counts the unseen rows that the list actually shows for this selection.
        const auto rows = std::count_if(store.listItems().cbegin(), store.listItems().cend(),
                                        [](const ListItem &row) { return !row.message.seen; });
        const int count = store.mailLists().unseenCount(box);
        // Each mismatch is kept as, for example, "starred: 3 vs 2", the store's count against the
        // shown rows.
        if (count != rows)
            mismatches.append(name + u": "_qs + QString::number(count) + u" vs "_qs + QString::number(rows));
    }
    DeepTest::check(u"Unread counts match what each list shows"_qs, mismatches.isEmpty(),
                    [&mismatches] { return mismatches.join(u"; "_qs); });

    int sum = 0;
    // Only accounts that take part in All Inboxes are summed, since only they feed that count.
    for (const Account &account : store.sidebarAccounts()) {
        if (account.inAllInboxes)
            sum += store.unreadCount(MailboxSelection::accountInbox(account.id));
    }
    const int all = store.unreadCount(MailboxSelection::allInboxes());
    DeepTest::check(u"Accounts' unread add up to All Inboxes"_qs, sum == all,
                    [sum, all] { return QString::number(sum) + u" vs "_qs + QString::number(all); });
}

void conversations(MailStore &store)
{
    // With grouping on, each row stands for a conversation; expand gives every message id it
    // holds.
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = true; });
    primary(store, MailboxSelection::allInboxes());
    const QList<ListItem> grouped = store.listItems();
    QSet<QString> all;
    for (const ListItem &row : grouped) {
        for (const QString &id : store.mailLists().expand({row.message.id}))
            all.insert(id);
    }
    // Turning grouping off must change listItems to one row per message; each flat row must be in
    // the grouped set.
    store.changeSettings([](AppSettings &settings) { settings.groupConversations = false; });
    qsizetype missing = 0;
    for (const ListItem &row : store.listItems())
        missing += all.contains(row.message.id) ? 0 : 1;
    DeepTest::check(u"Grouped conversations hold every message of the flat list"_qs, missing == 0,
                    [missing] { return QString::number(missing) + u" missing"_qs; });

    // The sample mailbox has no inbox conversation of two messages, so the group brings its own; the reply
    // is stored first, so that the order of storing cannot pass for the order of dates.
    const auto sample = std::find_if(store.accounts().cbegin(), store.accounts().cend(),
                                     [](const Account &account) { return account.isDemo; });
    // Without the sample account the thread cannot be built, so the setup is reported as failed.
    if (sample == store.accounts().cend()) {
        DeepTest::setupFailed(u"Sample mailbox has a sample account"_qs, QString());
        return;
    }
    const double now = Timestamp::now();
    const QString first = u"<order-1@deep.example>"_qs;
    // The reply is dated 600 s ago and the original 1200 s ago. inReplyTo and references tie the
    // reply to the original's Message-ID.
    MessageSummary reply = DeepTest::threadMessage(sample->id, u"deep-o2"_qs, u"<order-2@deep.example>"_qs,
                                                   u"ben@deep.example"_qs, u"Re: Order"_qs, now - 600);
    reply.inReplyTo = first;
    reply.references = {first};
    const MessageSummary original = DeepTest::threadMessage(sample->id, u"deep-o1"_qs, first, u"ada@deep.example"_qs,
                                                            u"Order"_qs, now - 1'200);
    // The reply is stored before the original.
    store.setMessage(reply);
    store.setMessage(original);
    QStringList order;
    for (const MessageSummary &message : store.mailLists().conversation(reply))
        order.append(message.id);
    // Expected original then reply, which is date order and the reverse of the storing order.
    DeepTest::check(u"A conversation lists its messages oldest first"_qs,
                    order == QStringList{original.id, reply.id}, [&order] { return order.join(u','); });
    // Both test messages are taken out again so the sample mailbox keeps its contents.
    store.removeMessage(reply.id);
    store.removeMessage(original.id);
}

void replies(MailStore &store)
{
    // Three picks from inbox mail in store order: the first with Cc, the first with more than one
    // To, and the first at all.
    const MessageSummary *withCc = nullptr;
    const MessageSummary *withTo = nullptr;
    const MessageSummary *anyInbox = nullptr;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) != FolderRole::inbox)
            continue;
        if (!anyInbox)
            anyInbox = &message;
        if (!withCc && !message.cc.isEmpty())
            withCc = &message;
        if (!withTo && message.to.size() > 1)
            withTo = &message;
    }
    // Prefers a message with Cc over one with several To; with neither, the Reply All checks are
    // skipped.
    if (const MessageSummary *q = withCc ? withCc : withTo) {
        // The true argument asks for Reply All here, against the false used for the plain reply
        // below.
        const Drafter::ReplyRecipients recipients = store.drafter().replyRecipients(*q, true);
        const QList<MailAddress> everyone = recipients.to + recipients.cc;
        const bool noneMine = std::none_of(everyone.cbegin(), everyone.cend(),
                                           [&store](const MailAddress &address) { return store.accountDirectory().isMine(address); });
        DeepTest::check(u"Reply All leaves out your own addresses"_qs, noneMine);
        const QList<MailAddress> original = q->to + q->cc;
        const auto others = std::count_if(original.cbegin(), original.cend(),
                                          [&store](const MailAddress &address) { return !store.accountDirectory().isMine(address); });
        // Compares counts only: there must be at least as many Reply All recipients as original
        // recipients who are not the user.
        DeepTest::check(u"Reply All keeps everyone else"_qs, others <= everyone.size());
    }
    if (anyInbox) {
        // A copy is changed, so the stored message keeps its own Reply-To.
        MessageSummary z = *anyInbox;
        z.replyTo = {MailAddress{QString(), replyToFixture}};
        const QList<MailAddress> to = store.drafter().replyRecipients(z, false).to;
        DeepTest::check(u"Reply goes to Reply-To when the sender set one"_qs,
                        !to.isEmpty() && to.first().email == replyToFixture,
                        [&to] { return to.isEmpty() ? u"none"_qs : to.first().email; });
    }
}

void people(MailStore &store)
{
    // The first three letters of nameA must be enough for a suggestion.
    DeepTest::check(u"Address suggestions find people by part of their name"_qs,
                    !ContactBook::suggestions(store.contacts(), nameA.left(3), suggestionLimit).isEmpty());
    // userPrefix also begins one of the user's own addresses, so the lookup has one of the user's
    // addresses to leave out.
    const QList<MailAddress> own = ContactBook::suggestions(store.contacts(), userPrefix, suggestionLimit);
    DeepTest::check(u"Suggestions never offer your own address"_qs,
                    std::none_of(own.cbegin(), own.cend(), [&store](const MailAddress &a) { return store.accountDirectory().isMine(a); }));
    // Addresses are lowered first, so the same address in another case counts as a duplicate.
    QSet<QString> distinct;
    for (const MailStore::Contact &contact : store.contacts())
        distinct.insert(contact.address.email.toLower());
    DeepTest::check(u"Contacts have no duplicates"_qs, distinct.size() == store.contacts().size());
    DeepTest::check(u"Activity keeps a record of what you did"_qs, !store.activity().isEmpty());
}

// Goes through every stored message, in store order, and keeps those the matcher accepts for this
// folder.
QList<MessageSummary> hits(const MailStore &store, const SmartFolder &folder)
{
    QList<MessageSummary> found;
    for (const MessageSummary &message : store.messages()) {
        if (SmartFolderMatcher::matches(message, folder, store))
            found.append(message);
    }
    return found;
}

void smartRules(const MailStore &store)
{
    struct Row {
        SmartRule::Field field;
        SmartRule::Op op;
        QString value;
        // The predicate is tested on every hit; a rule passes only with at least one hit and no
        // hit that fails the predicate.
        std::function<bool(const MessageSummary &)> expected;
    };
    const QList<Row> rows{
        {SmartRule::Field::from, SmartRule::Op::contains, nameA,
         [](const MessageSummary &m) { return (m.from.email + m.from.name).toLower().contains(nameA); }},
        {SmartRule::Field::subject, SmartRule::Op::notContains, u"invoice"_qs,
         [](const MessageSummary &m) { return !m.subject.toLower().contains(u"invoice"); }},
        {SmartRule::Field::hasAttachment, SmartRule::Op::contains, QString(),
         [](const MessageSummary &m) { return m.hasAttachments; }},
        {SmartRule::Field::starred, SmartRule::Op::contains, QString(), [](const MessageSummary &m) { return m.flagged; }},
    };
    for (const Row &row : rows) {
        SmartFolder folder;
        SmartRule rule;
        rule.field = row.field;
        rule.op = row.op;
        rule.value = row.value;
        // Each folder holds this single rule, so matching tests the rule alone.
        folder.rules = {rule};
        const QList<MessageSummary> found = hits(store, folder);
        const bool ok = !found.isEmpty() && std::all_of(found.cbegin(), found.cend(), row.expected);
        DeepTest::check(u"Smart folder rule “"_qs + title(row.field) + u" "_qs + rawValue(row.op) + u"” matches exactly"_qs,
                        ok, [&found] { return QString::number(found.size()) + u" hits"_qs; });
    }
    SmartFolder either;
    // matchAll false makes the two sender rules alternatives: a message needs to match only one.
    either.matchAll = false;
    for (const QString &name : {nameA, nameB}) {
        SmartRule rule;
        rule.field = SmartRule::Field::from;
        rule.op = SmartRule::Op::contains;
        rule.value = name;
        either.rules.append(rule);
    }
    const QList<MessageSummary> found = hits(store, either);
    // Checks the sender's address only, although the rule itself also looks at the display name.
    const auto from = [&found](const QString &name) {
        return std::any_of(found.cbegin(), found.cend(), [&name](const MessageSummary &m) { return m.from.email.contains(name); });
    };
    DeepTest::check(u"“Any rule” smart folder takes mail matching either"_qs, from(nameA) && from(nameB));
}

} // namespace

void DeepTest::storeActions(MailStore &store)
{
    header(u"\nActions"_qs);
    primary(store, MailboxSelection::allInboxes());
    // An empty Primary list gives one failed check and no other step runs.
    if (store.listItems().isEmpty()) {
        check(u"Inbox has mail"_qs, false);
        return;
    }
    moves(store, store.listItems().first().message);
    // archiving runs first and hands its ids to labelling.
    labelling(store, archiving(store));
    pinning(store);
    tabMove(store);
    freshCopy(store);
    deleting(store);
    snoozeRanOut(store);
    newSender(store);
    counts(store);
    conversations(store);
    replies(store);
    people(store);
    smartRules(store);
}
