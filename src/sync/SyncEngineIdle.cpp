/*
 * Keeps one IMAP connection parked in IDLE on the inbox and runs a sync pass each time the server
 * reports a change. The loop holds the engine only weakly: it locks it at the top of each round
 * and drops it before every sleep, so the loop never keeps the engine alive. The client is shared
 * through m_idleClient, and m_idleReady is true only while a fresh IDLE is about to start. The
 * stop token is checked after every await because the engine may have shut down meanwhile.
 */
#include "SyncEngine.h"

#include "MailError.h"
#include "SyncTiming.h"

#include <algorithm>

// One connection parked in IDLE on the inbox (RFC 2177): a change asks for an inbox-only pass.
// Failures are never shown; they close the connection and pause, growing from 5 s to 120 s.
QCoro::Task<void> SyncEngine::idleLoop(std::weak_ptr<SyncEngine> weak, std::shared_ptr<StopToken> stop)
{
    std::optional<double> pause;
    while (!stop->stopped()) {
        // A destroyed engine or an ended sign-in ends the loop for good rather than pausing.
        std::shared_ptr<SyncEngine> self = weak.lock();
        if (!self || self->m_signInEnded)
            co_return;
        const Timing timing = self->timing;
        // The failure pause lives across rounds; it is set here only on the first one.
        if (!pause)
            pause = timing.firstPause;

        std::exception_ptr failure;
        bool waitForInbox = false;
        try {
            // A client left from an earlier round is reused; failures clear m_idleClient, so the
            // next round makes a fresh one.
            std::shared_ptr<IMAPClient> client = self->m_idleClient;
            if (!client) {
                client = co_await self->makeClient(false);
                if (stop->stopped())
                    co_return;
                self->m_idleClient = client;
            }
            co_await client->ensureConnected();
            if (stop->stopped())
                co_return;
            if (!client->capabilities.contains(u"IDLE"_qs)) {
                // The poll loop alone keeps this account current.
                if (self->m_idleClient == client)
                    self->m_idleClient.reset();
                co_await client->disconnect();
                co_return;
            }
            const std::optional<Folder> inbox = self->m_store.folder(self->m_accountID, FolderRole::inbox);
            if (!inbox) {
                // The folders are not stored yet; this round waits without counting as a failure.
                waitForInbox = true;
            } else {
                QElapsedTimer timer;
                timer.start();
                co_await client->select(inbox->rawPath, true, false);
                if (stop->stopped())
                    co_return;
                SyncTiming::note(u"IDLE ready on the inbox"_qs, timer);
                // Reaching IDLE resets the failure backoff, so a later drop starts again from the
                // first pause.
                pause = timing.firstPause;
                self->m_idleReady = true;
                // A separate backoff for IDLE rounds that end at once, doubling up to maxPause:
                // with 5 and 120 the sleeps are 5, 10, 20, 40, 80, 120, 120.
                double endedAtOnce = timing.firstPause;
                while (true) {
                    QElapsedTimer waited;
                    waited.start();
                    const bool changed = co_await client->idle(timing.idleWait);
                    if (stop->stopped())
                        co_return;
                    // A round counts as quick only when nothing changed and it returned within
                    // quickIdleEnd seconds; any slower or changed round resets the backoff.
                    if (!changed && waited.elapsed() < timing.quickIdleEnd * 1000) {
                        // A server that ends every IDLE at once would have us loop on it: back off.
                        self->m_idleReady = false;
                        co_await timing.sleep(stop, endedAtOnce);
                        if (stop->stopped())
                            co_return;
                        endedAtOnce = std::min(endedAtOnce * 2, timing.maxPause);
                    } else {
                        endedAtOnce = timing.firstPause;
                    }
                    if (changed) {
                        self->m_idleReady = false;
                        timer.restart();
                        co_await self->syncOnce({}, true);
                        if (stop->stopped())
                            co_return;
                        SyncTiming::note(u"IDLE push → inbox synced"_qs, timer);
                    }
                    co_await client->select(inbox->rawPath, true, false);
                    if (stop->stopped())
                        co_return;
                    self->m_idleReady = true;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Reached on every failure, so the flag never stays true while no IDLE is running.
        self->m_idleReady = false;
        if (stop->stopped())
            co_return;
        if (waitForInbox) {
            // Before the first pass has stored the folders; not a failure.
            self.reset();
            co_await timing.sleep(stop, timing.inboxWait);
            continue;
        }

        QElapsedTimer zero;
        zero.start();
        SyncTiming::note(u"IDLE stopped: "_qs + MailError::describe(failure), zero);
        // The shared client is cleared before the disconnect, so the next round connects anew.
        if (std::shared_ptr<IMAPClient> client = self->m_idleClient) {
            self->m_idleClient.reset();
            co_await client->disconnect();
        }
        self.reset();
        // The pause grows after each failed round: 5, then 10, 20 and so on, capped at maxPause.
        const double slept = *pause;
        co_await timing.sleep(stop, slept);
        pause = std::min(slept * 2, timing.maxPause);
    }
}
