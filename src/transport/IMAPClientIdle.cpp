/*
 * Runs RFC 2177 IDLE and keeps an unused connection alive. idle() holds the command lock for the
 * whole exchange and waits up to `seconds` for a change. It then sends DONE and reads on to the
 * tagged end, and it reports whether anything woke it. Once the exchange is over it forgets the
 * selected folder, and any fault other than a time-out drops the connection. keepAlive() probes
 * with NOOP only when the connection has gone unused for longer than `after` and no command is
 * running, and drops the connection when the probe goes unanswered.
 */
#include "IMAPClient.h"

#include "MailError.h"
#include "Timestamp.h"

#include <qcoro/qcorotimer.h>

namespace {

// The untagged kinds that mean the mailbox changed, and so end the wait early.
bool isWakeKind(const QString &kind)
{
    return kind == u"EXISTS"_qs || kind == u"EXPUNGE"_qs || kind == u"FETCH"_qs || kind == u"VANISHED"_qs;
}

} // namespace

QCoro::Task<bool> IMAPClient::idle(double seconds)
{
    // A copy of the shared flag that stays readable after the client is gone; ensureAlive checks
    // it after each await, before any member is touched.
    const auto life = alive;
    auto hold = co_await commandLock.acquire();
    ensureAlive(life);
    if (!conn)
        throw MailError::closed();
    if (!capabilities_.contains(u"IDLE"_qs))
        throw MailError::server(u"IDLE isn't supported."_qs);
    const auto c = conn;
    const QString tag = nextTag();
    const double previous = c->timeout;
    // Puts the connection's own time-out back however this method leaves, including by an
    // exception.
    struct RestoreTimeout {
        MailConnection *c;
        double value;
        ~RestoreTimeout() { c->timeout = value; }
    } restore{c.get(), previous};

    bool woke = false;
    bool confirmed = false;
    bool endedByServer = false;
    try {
        co_await c->write(wireText(tag + u" IDLE"_qs) + "\r\n");
        ensureAlive(life);
        // The idle length becomes the read time-out, so a quiet server ends the loop with a
        // timeout error, which is caught below.
        c->timeout = seconds;
        while (true) {
            const IMAPResponse r = co_await readResponse(c);
            ensureAlive(life);
            if (r.tag == u"+"_qs) {
                confirmed = true;
                continue;
            }
            if (r.tag == tag) {
                endedByServer = true;
                break;
            }
            const QString kind = r.kind();
            if (kind == u"BYE"_qs) {
                dropConnection(c);
                throw MailError::closed();
            }
            if (isWakeKind(kind)) {
                woke = true;
                break;
            }
        }
    } catch (const MailError &e) {
        ensureAlive(life);
        // A time-out only means the wait ran out, and control falls through to DONE; any other
        // error drops the connection.
        if (e.kind != MailError::Kind::timeout) {
            dropConnection(c);
            throw;
        }
    } catch (...) {
        ensureAlive(life);
        dropConnection(c);
        throw;
    }
    ensureAlive(life);

    // The server ended IDLE with its tagged reply, so no DONE is sent.
    if (endedByServer) {
        lastUsed = Timestamp::now();
        selected_.reset();
        if (!confirmed) {
            // Refused at once: pause, so a caller that loops on IDLE does not hammer the server.
            hold.release();
            co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(timing_.idleRefusalPause * 1000)));
            ensureAlive(life);
        }
        co_return false;
    }

    try {
        // DONE gets its own shorter time-out, and wake kinds that arrive before the tagged reply
        // still count.
        c->timeout = timing_.doneTimeout;
        co_await c->write("DONE\r\n");
        ensureAlive(life);
        while (true) {
            const IMAPResponse r = co_await readResponse(c);
            ensureAlive(life);
            if (r.tag == tag)
                break;
            if (isWakeKind(r.kind()))
                woke = true;
        }
    } catch (...) {
        ensureAlive(life);
        dropConnection(c);
        throw;
    }
    ensureAlive(life);
    lastUsed = Timestamp::now();
    selected_.reset();
    co_return woke;
}

QCoro::Task<void> IMAPClient::keepAlive(double after)
{
    if (!conn)
        co_return;
    // Skips the probe when the connection was used within `after` seconds, or while a command
    // holds the lock.
    if (Timestamp::now() - lastUsed <= after || commandLock.busy())
        co_return;
    const auto c = conn;
    const bool answered = co_await probe(c, timing_.keepAliveTimeout);
    if (!answered)
        dropConnection(c);
}

QCoro::Task<bool> IMAPClient::probe(std::shared_ptr<MailConnection> c, double timeout)
{
    const auto life = alive;
    const double previous = c->timeout;
    // The NOOP runs through run() under this shorter time-out; any failure counts as unanswered
    // instead of being thrown on.
    c->timeout = timeout;
    bool answered = true;
    try {
        co_await run(u"NOOP"_qs);
    } catch (...) {
        c->timeout = previous;
        ensureAlive(life);
        answered = false;
    }
    c->timeout = previous;
    co_return answered;
}
