#pragma once

#include "AccountEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <optional>

// An account engine for the composer tests: records appends, deletions and passes, answers appends
// with scripted UIDs or an error, and downloads the scripted body. While `holding` is on, appends wait
// for release().
class RecordingEngine final : public AccountEngine {
public:
    struct Append {
        QString folder;
        QByteArray data;
        QStringList flags;
    };

    // The UID each append reports, in order; none left: no UID.
    QList<quint32> appendUIDs;
    // Non-empty: every append fails with this server text.
    QString appendFailure;
    QList<Append> appends;
    QList<UIDMap> deletions;
    QList<QStringList> syncs;
    // What a download gives; none makes it fail.
    std::optional<MessageBody> body;
    bool holding = false;

    void release();

    void start() override {}
    void stop() override {}
    QCoro::Task<void> syncOnce(QStringList folders, bool inboxOnly) override;
    bool needsSignIn() const override { return false; }
    QCoro::Task<Download> fetchBody(MessageSummary message) override;
    void prefetch(QStringList) override {}
    QCoro::Task<void> loadOlder(QString, int) override { co_return; }
    void setFlags(UIDMap, QString, bool) override {}
    void move(UIDMap, QString, LocalMove, std::function<void()>) override {}
    void moveBack(std::shared_ptr<const MoveReceipt>, QStringList, QString, QString) override {}
    void deleteForever(UIDMap uids) override { deletions.append(uids); }
    QCoro::Task<std::optional<quint32>> append(QString folder, QByteArray data, QStringList flags) override;
    QCoro::Task<QString> send(OutgoingMessage message, SubmissionMark mark) override;
    QCoro::Task<QString> fileSent(OutgoingMessage message) override;

private:
    struct Hold {
        RecordingEngine *engine;
        bool await_ready() const noexcept { return !engine->holding; }
        void await_suspend(std::coroutine_handle<> handle) { engine->m_waiting.append(handle); }
        void await_resume() const noexcept {}
    };
    QList<std::coroutine_handle<>> m_waiting;
};
