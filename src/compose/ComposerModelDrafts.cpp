// Saving the composer's message as a draft in the account's Drafts folder.

#include "ComposerModel.h"

#include "MIMEBuilder.h"
#include "MailError.h"
#include "MailStore.h"
#include "SyncEngine.h"

#include <exception>

namespace {

// Sample Drafts folders number their copies from here upwards, past the store's message count.
constexpr quint32 sampleDraftUIDBase = 60000;
// How long the "Saved to Drafts" toast stays, in seconds, on both the server path and the local
// path.
constexpr double savedToastSeconds = 2;

// A folder never selected has UIDVALIDITY 0: unknown, so nothing may be deleted under it.
std::optional<quint32> knownValidity(quint32 validity)
{
    return validity != 0 ? std::optional(validity) : std::nullopt;
}

} // namespace

void ComposerModel::saveDraft(std::function<void(bool)> completion)
{
    // Each refusal below calls the completion with false once and returns; only the upload path
    // hands the completion on, to be called when the upload ends.
    auto report = [&completion](bool saved) {
        if (completion)
            completion(saved);
    };
    // A second save while one is uploading is refused without a notice.
    if (m_savingDraft) {
        report(false);
        return;
    }
    if (m_aiWorking) {
        setNotice(u"Wait for the AI edit before saving this draft."_qs);
        report(false);
        return;
    }
    if (staging()) {
        setNotice(u"Wait until the attachments are added before saving this draft."_qs);
        report(false);
        return;
    }
    // The current clock time is used as the due time; build returns none when the sending account
    // is gone, which leads to the same refusal as an unknown account.
    const std::optional<OutgoingMessage> message = build(m_store.clock().now());
    const Account *account = message ? m_store.account(message->accountID) : nullptr;
    if (!account) {
        setNotice(u"Choose an account before saving this draft."_qs);
        report(false);
        return;
    }
    const std::optional<Folder> drafts = m_store.folder(account->id, FolderRole::drafts);
    if (!drafts) {
        setNotice(u"This account has no Drafts folder. Choose one in Settings → Accounts."_qs);
        report(false);
        return;
    }
    // Clears any earlier refusal before the save goes ahead.
    setNotice(std::nullopt);
    // A demo account has no server: the draft goes straight into the store and is reported saved
    // at once.
    if (account->isDemo) {
        saveLocalDraft(*message, *account, *drafts);
        report(true);
        return;
    }
    std::shared_ptr<AccountEngine> engine = m_store.engineRoster().engine(account->id);
    if (!engine) {
        setNotice(u"Couldn’t connect to save the draft. Your message is still open."_qs);
        report(false);
        return;
    }
    // Set before the coroutine starts, so runAI and another saveDraft back off until upload clears
    // it.
    m_savingDraft = true;
    emit changed();
    // The shared pointer keeps the composer alive through the upload even if its window closes.
    upload(shared_from_this(), *message, std::move(engine), account->id, *drafts, std::move(completion));
}

QCoro::Task<void> ComposerModel::upload(std::shared_ptr<ComposerModel> self, OutgoingMessage message,
                                        std::shared_ptr<AccountEngine> engine, QString accountID, Folder drafts,
                                        std::function<void(bool)> completion)
{
    std::optional<quint32> uid;
    QString error;
    try {
        const QString messageID = MIMEBuilder::newMessageID(message.from);
        // Reading, building and appending all sit inside the try, so a failure at any of these
        // steps ends up in the notice.
        const QList<std::pair<Attachment, QByteArray>> data = SyncEngine::readAttachments(message.attachments);
        const QByteArray bytes = MIMEBuilder::build(message, messageID, data, true);
        auto appending = engine->append(drafts.rawPath, bytes, {u"\\Draft"_qs, u"\\Seen"_qs});
        uid = co_await appending;
    } catch (...) {
        error = MailError::describe(std::current_exception());
    }
    if (!error.isEmpty()) {
        // The draft identity is left as it was, so a later save still replaces the same earlier
        // copy.
        self->m_savingDraft = false;
        self->setNotice(u"Couldn’t save the draft: "_qs + error);
        if (completion)
            completion(false);
        co_return;
    }
    // The new copy becomes the one the next save replaces; uid is none when the server names no
    // UID.
    self->m_draftUID = uid;
    self->m_draftUIDValidity = knownValidity(drafts.uidValidity);
    self->m_draftAccountID = accountID;
    // A server that names no UID leaves the earlier copy alone: it might be the one just saved. The
    // earlier copy is deleted only under the UIDVALIDITY it was stored under; without one, it stays.
    if (message.draftUID && message.draftUIDValidity && (!uid || *uid != *message.draftUID)) {
        AccountEngine::UIDMap replaced;
        replaced.insert(drafts.rawPath, {{*message.draftUID}, *message.draftUIDValidity});
        engine->deleteForever(replaced);
    }
    self->m_savingDraft = false;
    emit self->changed();
    self->m_store.showToast(u"Saved to Drafts"_qs, u"mail-edit-01"_qs, std::nullopt, savedToastSeconds);
    // The completion runs before the refresh, so the caller does not wait for the sync.
    if (completion)
        completion(true);
    // Syncs only the Drafts folder so that the new copy shows up in the list.
    auto refresh = engine->syncOnce({drafts.rawPath}, false);
    co_await refresh;
}

void ComposerModel::saveLocalDraft(const OutgoingMessage &message, const Account &account, const Folder &drafts)
{
    auto inDrafts = [&](const MessageSummary &each) {
        return each.accountID == account.id && each.folderRawPath == drafts.rawPath;
    };
    bool wasFocused = false;
    // Every store message in this account's Drafts folder that has the earlier UID is removed
    // together with its body and its selection, to be replaced by the new local copy.
    if (message.draftUID) {
        QStringList replaced;
        for (const MessageSummary &each : m_store.messages()) {
            if (inDrafts(each) && each.uid == *message.draftUID)
                replaced.append(each.id);
        }
        for (const QString &id : replaced) {
            // Records whether a replaced copy had focus, so that focus can move to the new copy.
            wasFocused = wasFocused || m_store.focusedID() == id;
            m_store.removeMessage(id);
            m_store.messageBodies().remove(id);
            QSet<QString> selected = m_store.selectedIDs();
            selected.remove(id);
            m_store.setSelectedIDs(std::move(selected));
        }
    }
    auto taken = [&](quint32 candidate) {
        for (const MessageSummary &each : m_store.messages()) {
            if (inDrafts(each) && each.uid == candidate)
                return true;
        }
        return false;
    };
    // The candidate starts at the message count plus 60000 and climbs past any UID already used in
    // this Drafts folder: with 120 messages it tries 60120, then 60121 if 60120 is taken.
    quint32 uid = quint32(m_store.messages().size()) + sampleDraftUIDBase;
    while (taken(uid))
        ++uid;
    m_draftUID = uid;
    m_draftUIDValidity = knownValidity(drafts.uidValidity);
    m_draftAccountID = account.id;

    auto [summary, body]
        = m_store.sentFiling().localCopy(message, drafts.rawPath, MIMEBuilder::newMessageID(message.from));
    // The id joins account, folder path and UID with U+0001 separators, using the UID just chosen.
    summary.id = account.id + QChar(1) + drafts.rawPath + QChar(1) + QString::number(uid);
    summary.uid = uid;
    summary.isDraft = true;
    m_store.setMessage(summary);
    m_store.setBody(summary.id, body);
    // If the old draft had focus, the new copy takes over both the focus and the selection.
    if (wasFocused) {
        m_store.setFocusedID(summary.id);
        m_store.setSelectedIDs({summary.id});
    }
    emit changed();
    m_store.showToast(u"Saved to Drafts"_qs, u"mail-edit-01"_qs, std::nullopt, savedToastSeconds);
}
