#pragma once

#include "AccountEngine.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <optional>

// An account engine for the store tests: records what the store asks of it, and sends and downloads
// as the test scripts them. While `holding` is on, sends and downloads wait for release().
class ScriptedEngine final : public AccountEngine {
public:
    struct FlagCall {
        UIDMap uids;
        QString flag;
        bool on;
    };

    // Errors for the next sends, in order; an empty text lets that send through.
    QStringList sendFailures;
    // Every message handed to send, in order, failed or not; those whose Sent copy alone was asked for.
    QList<OutgoingMessage> sendCalls;
    QList<OutgoingMessage> fileSentCalls;
    // The message of each fetchBody call; `body` is what a download gives, none makes it fail, with
    // `raw` and `preview` beside it.
    QList<MessageSummary> fetchCalls;
    std::optional<MessageBody> body;
    QByteArray raw;
    QString preview;
    // The ids of each prefetch call.
    QList<QStringList> prefetchCalls;
    QList<FlagCall> flagCalls;
    bool holding = false;
    // Off: sends pass the store's submission stages by, so a delivery ends within the tick that began it.
    bool marking = false;
    // Synchronisation passes asked for.
    int passes = 0;

    // Lets the waiting sends and downloads go on, in the order they began.
    void release();
    bool waiting() const { return !m_waiting.isEmpty(); }

    int starts = 0;
    int stops = 0;

    void start() override { ++starts; }
    void stop() override { ++stops; }
    QCoro::Task<void> syncOnce(QStringList, bool) override
    {
        ++passes;
        co_return;
    }
    bool needsSignIn() const override { return false; }
    QCoro::Task<Download> fetchBody(MessageSummary message) override;
    void prefetch(QStringList ids) override { prefetchCalls.append(ids); }
    QCoro::Task<void> loadOlder(QString, int) override { co_return; }
    void setFlags(UIDMap uids, QString flag, bool on) override { flagCalls.append({uids, flag, on}); }
    void move(UIDMap, QString, LocalMove, std::function<void()>) override {}
    void moveBack(std::shared_ptr<const MoveReceipt>, QStringList, QString, QString) override {}
    void deleteForever(UIDMap) override {}
    QCoro::Task<std::optional<quint32>> append(QString, QByteArray, QStringList) override { co_return std::nullopt; }
    // Marks the end of the data, holds, fails as scripted, then marks the message accepted (the marks
    // while `marking` is on).
    QCoro::Task<QString> send(OutgoingMessage message, SubmissionMark mark) override;
    QCoro::Task<QString> fileSent(OutgoingMessage message) override;

private:
    struct Hold {
        ScriptedEngine *engine;
        bool await_ready() const noexcept { return !engine->holding; }
        void await_suspend(std::coroutine_handle<> handle) { engine->m_waiting.append(handle); }
        void await_resume() const noexcept {}
    };
    QList<std::coroutine_handle<>> m_waiting;
};
