/*
 * Implements the recording engine's coroutines. syncOnce logs the folder lists of full passes,
 * fetchBody hands back the scripted body or throws a server error, and append logs its arguments,
 * then waits on a Hold until release() while holding is on. The script (UIDs, failure text) is
 * read only after that wait, so a test may change it while appends are held.
 */
#include "RecordingEngine.h"

#include "MailError.h"

void RecordingEngine::release()
{
    // Cleared before resuming, so the resumed appends and any started from them go straight
    // through. std::exchange empties the list first, so nothing is added to it while it is walked.
    holding = false;
    for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
        waiting.resume();
}

QCoro::Task<void> RecordingEngine::syncOnce(QStringList folders, bool inboxOnly)
{
    // Inbox-only passes leave no record.
    if (!inboxOnly)
        syncs.append(folders);
    co_return;
}

QCoro::Task<AccountEngine::Download> RecordingEngine::fetchBody(MessageSummary)
{
    if (!body)
        throw MailError::server(u"The message is no longer on the server."_qs);
    Download download;
    download.body = *body;
    co_return download;
}

QCoro::Task<std::optional<quint32>> RecordingEngine::append(QString folder, QByteArray data, QStringList flags)
{
    appends.append({folder, data, flags});
    // When holding is off, await_ready is true and the append goes on without suspending.
    Hold hold{this};
    co_await hold;
    // Checked after the wait, so a held append fails only once released.
    if (!appendFailure.isEmpty())
        throw MailError::server(appendFailure);
    std::optional<quint32> uid;
    // One UID per append, in order; with none left the append reports no UID.
    if (!appendUIDs.isEmpty())
        uid = appendUIDs.takeFirst();
    co_return uid;
}

QCoro::Task<QString> RecordingEngine::send(OutgoingMessage message, SubmissionMark)
{
    const QString messageID = message.messageID.value_or(u"made@fixture.example"_qs);
    co_return messageID;
}

QCoro::Task<QString> RecordingEngine::fileSent(OutgoingMessage message)
{
    const QString messageID = message.messageID.value_or(u"made@fixture.example"_qs);
    co_return messageID;
}
