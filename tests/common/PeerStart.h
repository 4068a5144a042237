#pragma once

#include <QString>
#include <QTest>

#include <utility>

// How starting a loopback peer (Dovecot, the SMTP sink, the OAuth server) went. A peer missing from
// the machine skips the tests that need it, except under CI=true: there scripts/setup has installed
// every peer, so a missing one means the set-up broke. A peer that is installed but does not start is
// a fault of the fixture or the machine and fails.
struct PeerStart {
    enum class Outcome { started, missing, broken };

    Outcome outcome = Outcome::started;
    QString why;

    static PeerStart missing(QString why) { return {Outcome::missing, std::move(why)}; }
    static PeerStart broken(QString why) { return {Outcome::broken, std::move(why)}; }

    bool started() const { return outcome == Outcome::started; }
    bool skips() const { return outcome == Outcome::missing && qEnvironmentVariable("CI") != QLatin1String("true"); }
    QString failure() const
    {
        return outcome == Outcome::missing ? why + QLatin1String(" (CI=true: every peer must be installed)") : why;
    }
};

// In a test function or fixture step: leaves it with a skip or a failure unless the peer started.
#define WRENFIELD_REQUIRE_PEER(expression)                                                                         \
    do {                                                                                                           \
        const PeerStart peerStart_ = (expression);                                                                 \
        if (peerStart_.skips())                                                                                    \
            QSKIP(qPrintable(peerStart_.why));                                                                     \
        if (!peerStart_.started())                                                                                 \
            QFAIL(qPrintable(peerStart_.failure()));                                                               \
    } while (false)
