/*
 * Records each call and, through Hold, parks sends and downloads while holding is on. release
 * resumes them in the order they began.
 */
#include "ScriptedEngine.h"

#include "MailError.h"

void ScriptedEngine::release()
{
    holding = false;
    // The list is taken out before resuming, so a coroutine that waits again while it resumes
    // joins a new list and not this loop.
    for (const std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
        waiting.resume();
}

QCoro::Task<AccountEngine::Download> ScriptedEngine::fetchBody(MessageSummary message)
{
    fetchCalls.append(message);
    Hold hold{this};
    co_await hold;
    // This is checked after the hold, so a test may clear body while the download waits.
    if (!body)
        throw MailError::server(u"The message is no longer on the server."_qs);
    Download download;
    download.body = *body;
    download.raw = raw;
    download.preview = preview;
    co_return download;
}

QCoro::Task<QString> ScriptedEngine::send(OutgoingMessage message, SubmissionMark mark)
{
    sendCalls.append(message);
    if (marking && mark) {
        auto recording = mark(OutgoingMessage::Submission::possiblyAccepted);
        co_await recording;
    }
    Hold hold{this};
    co_await hold;
    // Each send uses up one entry; an empty entry, like an empty queue, lets the send through.
    const QString failure = sendFailures.isEmpty() ? QString() : sendFailures.takeFirst();
    if (!failure.isEmpty())
        throw MailError::server(failure);
    if (marking && mark) {
        auto recording = mark(OutgoingMessage::Submission::accepted);
        co_await recording;
    }
    // A message without its own id gets the fixed fixture id.
    const QString messageID = message.messageID.value_or(u"made@fixture.example"_qs);
    co_return messageID;
}

QCoro::Task<QString> ScriptedEngine::fileSent(OutgoingMessage message)
{
    fileSentCalls.append(message);
    const QString messageID = message.messageID.value_or(u"made@fixture.example"_qs);
    co_return messageID;
}
