#pragma once

#include "TestModes.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>

// The sign-in self check ("--selftest-auth"): PKCE, authorization addresses, the loopback redirect
// receiver, error classification, the keychain, the stored-token rules and the forgiving loader of
// saved state, one "PASS"/"FAIL" line per check, then a summary; the process ends with the number
// of failed checks (at most 100). "--auth-online" adds the two checks that reach the providers' real
// token endpoints. Keychain items are throw-away names of this run, removed by it. Main thread only.
namespace SelfTest {

// Starts the run on the main thread's event loop and returns at once.
void run();

// Every group in run order; `online` adds the real token endpoint checks.
QCoro::Task<> runAll(bool online);

// Records one check: counts a failure and prints its line at once.
void check(const QString &title, bool ok, const QString &detail = {});
// The text of a check line and the summary after the run.
QString line(const QString &title, bool ok, const QString &detail);
QString summary(std::int64_t failures);
// The user-facing sentence of a caught error.
QString describe(const std::exception_ptr &error);

// The groups, each printing its own lines.
struct PKCEResult {
    QString challenge;
    QString verifier;
};
PKCEResult pkce();
void idToken();
void authorizationAddresses(const QString &challenge);
QCoro::Task<> loopbackReceiver();
// Every provider kind's account test against loopback servers, then the provider rules.
QCoro::Task<> checkProviderSignIns();
void microsoftMailboxErrors();
QCoro::Task<> checkTokenEndpoints(QString verifier);
void tokenErrors();
void grantedScopes();
QCoro::Task<> keychain();
void savedSettings();
void savedAccounts();
// `id` is the run's item name for the stored token; `cleanUp` removes that token whatever happened.
QCoro::Task<> refreshTokens(QString id);
QCoro::Task<> cleanUp(QString id);
// "selftest:" and a fresh upper-case UUID.
QString itemName();

// Tests only: the failures so far, a fresh count. ConsoleChecks::setOutputForTesting catches the lines.
std::int64_t failures();
void resetForTesting();

} // namespace SelfTest
