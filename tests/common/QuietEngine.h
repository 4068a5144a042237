/*
 * Gives every AccountEngine override an inert body, so a test subclass overrides only the calls it
 * watches. Coroutine calls finish at once with empty results: a default Download, no appended
 * number, and empty strings from send and fileSent. Sign-in is never needed.
 */
#pragma once

#include "AccountEngine.h"

// An account engine that does nothing and fails nothing: tests derive from it and override the calls
// they watch.
class QuietEngine : public AccountEngine {
public:
    void start() override {}
    void stop() override {}
    QCoro::Task<void> syncOnce(QStringList, bool) override { co_return; }
    bool needsSignIn() const override { return false; }
    QCoro::Task<Download> fetchBody(MessageSummary) override { co_return Download{}; }
    void prefetch(QStringList) override {}
    QCoro::Task<void> loadOlder(QString, int) override { co_return; }
    void setFlags(UIDMap, QString, bool) override {}
    void move(UIDMap, QString, LocalMove, std::function<void()>) override {}
    void moveBack(std::shared_ptr<const MoveReceipt>, QStringList, QString, QString) override {}
    void deleteForever(UIDMap) override {}
    QCoro::Task<std::optional<quint32>> append(QString, QByteArray, QStringList) override { co_return std::nullopt; }
    QCoro::Task<QString> send(OutgoingMessage, SubmissionMark) override { co_return QString(); }
    QCoro::Task<QString> fileSent(OutgoingMessage) override { co_return QString(); }
};
