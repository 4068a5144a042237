/*
 * Drives AddAccountController through its slots and properties on SheetFakes services, checking
 * what it exposes after each fake reply is settled. init makes fresh fakes; sheet() lazily builds
 * one controller on them and calls shown(), so repeated sheet() calls inside a test act on the
 * same instance. Asynchronous steps only move when a test calls succeed or fail on a recorded
 * reply, and each settle pumps the event loop, so the controller's coroutine has resumed before
 * the next check. cleanup cancels every pending reply, then destroys the controller before the
 * fakes its services point into.
 */
#include "AddAccountController.h"
#include "MailError.h"
#include "OAuthError.h"
#include "SheetFakes.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The add-account sheet's rules without a window: provider switching, the one sign-in task with its
// late results, device code, recovery, the password form's checks and autodiscovery, all on fakes
// whose answers the test gives when it chooses.
class tst_AddAccountController : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newSheet();
    void choose_data();
    void choose();
    void startOnIsTakenOnce();
    void subtitleAndPane_data();
    void subtitleAndPane();
    void clientChecksAnswerLate();
    void chooserLists_data();
    void chooserLists();
    void hoverSurvivesLateLeave();
    void oneTaskOnly();
    void staleAttemptLeavesNewOneAlone_data();
    void staleAttemptLeavesNewOneAlone();
    void signInOutcomes_data();
    void signInOutcomes();
    void deviceCode_data();
    void deviceCode();
    void finishKind_data();
    void finishKind();
    void unnamedAddressAsksForIt();
    void recoveryRetry_data();
    void recoveryRetry();
    void passwordChecks_data();
    void passwordChecks();
    void passwordAccount();
    void passwordOutcome_data();
    void passwordOutcome();
    void microsoftAddressRedirects();
    void defaultName_data();
    void defaultName();
    void userNameMirrorsAddress();
    void discovery();
    void discoveryGuard();
    void gmailHint_data();
    void gmailHint();
    void senderNamePrefill();

private:
    // A shown sheet on the fakes; both client checks answered as `fakes` says.
    AddAccountController &sheet();
    OAuthToken token(OAuthProvider provider, std::optional<QString> email = std::nullopt,
                     std::optional<bool> personal = std::nullopt) const;
    void fillPasswordForm(ProviderKind kind);

    // Declared before controller, so even without cleanup the controller is destroyed first.
    std::unique_ptr<SheetFakes> fakes;
    std::unique_ptr<AddAccountController> controller;
};

void tst_AddAccountController::init()
{
    fakes = std::make_unique<SheetFakes>();
}

// Pending calls are failed while the controller still exists, letting its coroutines run to an
// end, before it and then the fakes are destroyed.
void tst_AddAccountController::cleanup()
{
    if (fakes)
        fakes->settleAll();
    controller.reset();
    fakes.reset();
}

// Built on first use so a test can set fake flags such as the client answers before the sheet
// exists; shown() is what starts the client checks.
AddAccountController &tst_AddAccountController::sheet()
{
    if (!controller) {
        controller = std::make_unique<AddAccountController>(fakes->services());
        controller->shown();
    }
    return *controller;
}

// Email and the personal flag stay optional so tests can model tokens that do not say them.
OAuthToken tst_AddAccountController::token(OAuthProvider provider, std::optional<QString> email,
                                           std::optional<bool> personal) const
{
    OAuthToken t;
    t.provider = provider;
    t.clientID = u"invented-client"_qs;
    t.accessToken = u"invented-access"_qs;
    t.email = std::move(email);
    t.isMicrosoftPersonal = personal;
    return t;
}

// Host fields are filled only when the chosen kind left them empty; generic IMAP has none preset,
// while kinds such as yahoo come with servers.
void tst_AddAccountController::fillPasswordForm(ProviderKind kind)
{
    sheet().choose(kind, AddAccountController::Mode::password);
    sheet().setEmail(u"ann@example.test"_qs);
    sheet().setPassword(u"invented-pw"_qs);
    if (sheet().imapHost().isEmpty()) {
        sheet().setImapHost(u"imap.example.test"_qs);
        sheet().setSmtpHost(u"smtp.example.test"_qs);
    }
}

void tst_AddAccountController::newSheet()
{
    AddAccountController &s = sheet();
    QCOMPARE(s.title(), u"Add an account"_qs);
    QCOMPARE(s.subtitle(), u"Choose your email provider to get started."_qs);
    QCOMPARE(s.pane(), u"chooser"_qs);
    // Ports are kept as text and start at the TLS defaults, 993 incoming and 465 outgoing.
    QCOMPARE(s.imapPort(), u"993"_qs);
    QCOMPARE(s.smtpPort(), u"465"_qs);
    QCOMPARE(s.imapSec(), Security::tls);
    QCOMPARE(s.smtpSec(), Security::tls);
    QVERIFY(!s.working());
}

void tst_AddAccountController::choose_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("wantMode");
    QTest::addColumn<bool>("keepsTyping");
    QTest::addColumn<QString>("imapHost");
    QTest::addColumn<bool>("advanced");

    // before is a kind chosen first (empty means none); keepsTyping says whether typed fields
    // survive, imapHost is the host expected afterwards, advanced whether server fields show.
    // Re-choosing the same kind keeps typing but refills the servers.
    QTest::newRow("same provider keeps typing, refills servers") << "icloud" << "icloud" << "signIn" << "password"
                                                                 << true << "imap.mail.me.com" << false;
    QTest::newRow("other provider empties typing") << "icloud" << "yahoo" << "signIn" << "password" << false
                                                   << "imap.mail.yahoo.com" << false;
    QTest::newRow("imap: empty servers, shown") << "" << "imap" << "signIn" << "password" << false << "" << true;
    QTest::newRow("proton: preset servers, shown") << "" << "proton" << "signIn" << "password" << false
                                                   << "127.0.0.1" << true;
    // gmail asked for signIn still lands in password mode; only outlook keeps signIn.
    QTest::newRow("gmail with signIn still password") << "" << "gmail" << "signIn" << "password" << false
                                                      << "imap.gmail.com" << false;
    QTest::newRow("microsoft365 with password") << "" << "microsoft365" << "password" << "password" << false
                                                << "outlook.office365.com" << false;
    QTest::newRow("outlook with signIn") << "" << "outlook" << "signIn" << "signIn" << false
                                         << "outlook.office365.com" << false;
}

void tst_AddAccountController::choose()
{
    QFETCH(QString, before);
    QFETCH(QString, kind);
    QFETCH(QString, mode);
    QFETCH(QString, wantMode);
    QFETCH(bool, keepsTyping);
    QFETCH(QString, imapHost);
    QFETCH(bool, advanced);

    AddAccountController &s = sheet();
    // A submit with port 0 raises an error only once a provider is chosen, as the check on
    // hasError below expects.
    if (!before.isEmpty())
        s.choose(before, u"signIn"_qs);
    s.setName(u"Work"_qs);
    s.setSenderName(u"Ann Example"_qs);
    s.setEmail(u"ann@example.test"_qs);
    s.setPassword(u"invented-pw"_qs);
    s.setImapHost(u"typed.example.test"_qs);
    s.setImapPort(u"0"_qs);
    s.signInWithPassword();
    QCOMPARE(s.hasError(), !before.isEmpty());

    // Choosing again must clear that error in every row.
    s.choose(kind, mode);

    QCOMPARE(s.providerRaw(), kind);
    QCOMPARE(s.modeRaw(), wantMode);
    QVERIFY(!s.error());
    // The sender name survives every change of provider, unlike email, name and password.
    QCOMPARE(s.senderName(), u"Ann Example"_qs);
    QCOMPARE(s.email(), keepsTyping ? u"ann@example.test"_qs : QString());
    QCOMPARE(s.name(), keepsTyping ? u"Work"_qs : QString());
    QCOMPARE(s.password(), keepsTyping ? u"invented-pw"_qs : QString());
    QCOMPARE(s.imapHost(), imapHost);
    QCOMPARE(s.showAdvanced(), advanced);
    // A fresh IMAP choice resets the typed port 0 and the security back to the defaults.
    if (kind == u"imap") {
        QCOMPARE(s.imapPort(), u"993"_qs);
        QCOMPARE(s.smtpPort(), u"465"_qs);
        QCOMPARE(s.smtpSec(), Security::tls);
    }
}

void tst_AddAccountController::startOnIsTakenOnce()
{
    // The start kind given to the constructor is applied at the first shown(): gmail opens
    // straight on the form with its host filled.
    AddAccountController first(fakes->services(), ProviderKind::gmail);
    first.shown();
    QCOMPARE(first.provider(), std::optional(ProviderKind::gmail));
    QCOMPARE(first.mode(), AddAccountController::Mode::password);
    QCOMPARE(first.pane(), u"form"_qs);
    QCOMPARE(first.imapHost(), u"imap.gmail.com"_qs);
    // Shown again, the sheet keeps the user's choice.
    first.choose(ProviderKind::yahoo, AddAccountController::Mode::password);
    // A second shown() must not reapply the start kind over the user's later choice.
    first.shown();
    QCOMPARE(first.provider(), std::optional(ProviderKind::yahoo));

    AddAccountController second(fakes->services());
    second.shown();
    QCOMPARE(second.pane(), u"chooser"_qs);
}

void tst_AddAccountController::subtitleAndPane_data()
{
    QTest::addColumn<bool>("clients");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("subtitle");

    // kept is the subtitle for every password form except gmail's.
    const QString kept = u"The password is checked with the server, then kept in your keyring."_qs;
    QTest::newRow("outlook, no client") << false << "outlook" << "signIn" << false << "signIn"
                                        << "Connect using your Microsoft account.";
    QTest::newRow("outlook, client") << true << "outlook" << "signIn" << false << "signIn"
                                     << "You sign in on Microsoft's own page in your browser. Wrenfield never sees your password.";
    QTest::newRow("outlook, password") << true << "outlook" << "password" << false << "form" << kept;
    QTest::newRow("gmail form") << true << "gmail" << "signIn" << false << "form"
                                << "Connect using your Google app password.";
    QTest::newRow("yahoo") << true << "yahoo" << "signIn" << false << "form" << kept;
    QTest::newRow("warning wins") << true << "outlook" << "signIn" << true << "warning"
                                  << "You sign in on Microsoft's own page in your browser. Wrenfield never sees your password.";
}

void tst_AddAccountController::subtitleAndPane()
{
    QFETCH(bool, clients);
    QFETCH(QString, kind);
    QFETCH(QString, mode);
    QFETCH(bool, warning);
    QFETCH(QString, pane);
    QFETCH(QString, subtitle);

    // Both client checks answer with the same flag.
    fakes->google = fakes->microsoft = clients;
    AddAccountController &s = sheet();
    s.choose(kind, mode);
    if (warning) {
        // A yahoo password add whose reply carries a sentence opens the warning view; choosing
        // again afterwards must not leave it.
        fillPasswordForm(ProviderKind::yahoo);
        s.signInWithPassword();
        fakes->passwordAdds.at(0).reply->succeed(u"Incoming mail connected. Sending couldn’t be verified: x"_qs);
        s.choose(kind, mode);
    }
    QCOMPARE(s.pane(), pane);
    QCOMPARE(s.subtitle(), subtitle);
    // The title is the prefix plus the chosen provider's title from the free function title.
    QCOMPARE(s.title(), u"Add "_qs + ::title(*s.provider()));
}

void tst_AddAccountController::clientChecksAnswerLate()
{
    fakes->gatedClients = true;
    AddAccountController &s = sheet();
    // Both checks were sent at shown(), google first at index 0 and microsoft at index 1.
    s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    QCOMPARE(s.signInContent(), u"pending"_qs);
    fakes->clientChecks.at(1).second->succeed(true);
    // One answer is not enough; the content stays pending until both have arrived.
    QCOMPARE(s.signInContent(), u"pending"_qs);
    fakes->clientChecks.at(0).second->succeed(false);
    // Once both are in, the button shows because microsoft, which outlook uses, is configured.
    QCOMPARE(s.signInContent(), u"button"_qs);
    QVERIFY(s.configured(OAuthProvider::microsoft));
    QVERIFY(!s.configured(OAuthProvider::google));

    // Answers for a sheet that has closed land nowhere.
    auto closed = std::make_unique<AddAccountController>(fakes->services());
    closed->shown();
    closed.reset();
    // Checks 2 and 3 belong to the destroyed controller; settling them must not reach it, and the
    // test only requires that nothing happens.
    fakes->clientChecks.at(2).second->succeed(true);
    fakes->clientChecks.at(3).second->succeed(true);
}

void tst_AddAccountController::chooserLists_data()
{
    QTest::addColumn<bool>("microsoft");
    QTest::addColumn<QStringList>("featured");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("outlookHint");

    // A Microsoft client moves outlook into the featured row and yahoo out of it; the outlook and
    // microsoft365 tiles share the hint.
    QTest::newRow("without a Microsoft client")
        << false << QStringList{"gmail", "icloud", "yahoo"}
        << QStringList{"outlook", "microsoft365", "fastmail", "aol", "proton", "zoho"} << "Sign-in unavailable";
    QTest::newRow("with a Microsoft client")
        << true << QStringList{"gmail", "outlook", "icloud"}
        << QStringList{"microsoft365", "yahoo", "fastmail", "aol", "proton", "zoho"} << "Microsoft sign-in";
}

void tst_AddAccountController::chooserLists()
{
    QFETCH(bool, microsoft);
    QFETCH(QStringList, featured);
    QFETCH(QStringList, others);
    QFETCH(QString, outlookHint);

    fakes->microsoft = microsoft;
    // Reduces each tile map to its kind string so lists compare in order.
    const auto kinds = [](const QVariantList &tiles) {
        QStringList out;
        for (const QVariant &tile : tiles)
            out.append(tile.toMap().value(u"kind"_qs).toString());
        return out;
    };
    QCOMPARE(kinds(sheet().featuredProviders()), featured);
    QCOMPARE(kinds(sheet().otherProviders()), others);
    QCOMPARE(sheet().tileHint(ProviderKind::outlook), outlookHint);
    QCOMPARE(sheet().tileHint(ProviderKind::microsoft365), outlookHint);
    QCOMPARE(sheet().tileHint(ProviderKind::proton), u"Proton Mail Bridge"_qs);
    for (ProviderKind kind : {ProviderKind::gmail, ProviderKind::icloud, ProviderKind::yahoo, ProviderKind::aol,
                              ProviderKind::fastmail, ProviderKind::zoho})
        QCOMPARE(sheet().tileHint(kind), u"App password"_qs);
}

void tst_AddAccountController::hoverSurvivesLateLeave()
{
    AddAccountController &s = sheet();
    s.hover(u"aol"_qs, true);
    s.hover(u"zoho"_qs, true);
    // A leave for aol after entering zoho must not clear the hover; only leaving the hovered tile
    // clears it.
    s.hover(u"aol"_qs, false);
    QCOMPARE(s.hoveredProvider(), std::optional(ProviderKind::zoho));
    s.hover(u"zoho"_qs, false);
    QVERIFY(!s.hoveredProvider());
}

void tst_AddAccountController::oneTaskOnly()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    // Repeated starts while one sign-in runs are ignored, so exactly one sign-in call is recorded.
    s.defaultAction();
    s.defaultAction();
    s.startSignIn();
    QCOMPARE(fakes->signIns.size(), 1);
    QVERIFY(s.working());
    QCOMPARE(s.signInContent(), u"waiting"_qs);
    QVERIFY(!s.showUseCode());

    // The password road shares the one task.
    s.runSignIn([](std::stop_token) -> QCoro::Task<> { throw MailError::server(u"never runs"_qs); });
    QVERIFY(!s.error());
}

void tst_AddAccountController::staleAttemptLeavesNewOneAlone_data()
{
    QTest::addColumn<bool>("lateSuccess");
    QTest::newRow("old attempt ends late in failure") << false;
    QTest::newRow("old attempt ends late in success") << true;
}

void tst_AddAccountController::staleAttemptLeavesNewOneAlone()
{
    QFETCH(bool, lateSuccess);

    AddAccountController &s = sheet();
    QSignalSpy dismissed(&s, &AddAccountController::dismissRequested);
    s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    s.startSignIn();
    // Cancelling drops the first attempt and frees the sheet, so the second start makes a new call
    // and a new attempt id.
    s.cancelSignIn();
    QVERIFY(!s.working());
    s.startSignIn();
    QCOMPARE(fakes->signIns.size(), 2);
    const std::optional<QUuid> current = s.signInAttempt();

    // The first call's reply is settled only after the new attempt began, with either a token or a
    // refusal.
    if (lateSuccess)
        fakes->signIns.at(0).reply->succeed(token(OAuthProvider::microsoft, u"ann@contoso.test"_qs));
    else
        fakes->signIns.at(0).reply->fail(OAuthError::denied(u"invented refusal"_qs));

    // Whichever way it ends, the stale reply changes nothing: no error, still waiting, same
    // attempt id, no account added, no close.
    QVERIFY(!s.error());
    QVERIFY(s.working());
    QVERIFY(s.waitingForBrowser());
    QVERIFY(s.status().isEmpty());
    QCOMPARE(s.signInAttempt(), current);
    QCOMPARE(s.signInContent(), u"waiting"_qs);
    QVERIFY(fakes->signedInAdds.isEmpty());
    QCOMPARE(dismissed.count(), 0);
}

void tst_AddAccountController::signInOutcomes_data()
{
    // outcome: 0 added, 1 added with a warning, 2 cancelled in the browser, 3 browser timeout, 4
    // mailbox check failed.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("dismissed");

    QTest::newRow("added: sheet closes") << 0 << "" << "signIn" << true;
    QTest::newRow("added with a warning") << 1 << "" << "warning" << false;
    QTest::newRow("refused in the browser: nothing shown") << 2 << "" << "signIn" << false;
    QTest::newRow("browser timed out") << 3 << "The browser didn't come back in time. Try again." << "signIn" << false;
    QTest::newRow("connection test failed") << 4 << "Authentication failed." << "signIn" << false;
}

void tst_AddAccountController::signInOutcomes()
{
    QFETCH(int, outcome);
    QFETCH(QString, error);
    QFETCH(QString, pane);
    QFETCH(bool, dismissed);

    AddAccountController &s = sheet();
    QSignalSpy closes(&s, &AddAccountController::dismissRequested);
    s.choose(ProviderKind::gmail, AddAccountController::Mode::signIn);
    // gmail defaults to password mode; signInInstead switches it to browser sign-in, which then
    // goes to Google.
    s.signInInstead();
    s.startSignIn();
    QCOMPARE(fakes->signIns.at(0).provider, OAuthProvider::google);
    if (outcome == 2) {
        fakes->signIns.at(0).reply->fail(OAuthError::cancelled());
    } else if (outcome == 3) {
        fakes->signIns.at(0).reply->fail(OAuthError::timedOut());
    } else {
        fakes->signIns.at(0).reply->succeed(token(OAuthProvider::google, u"ann@gmail.com"_qs));
        // After the token arrives, the sheet waits on the account add and says it is checking the
        // mailbox.
        QCOMPARE(s.status(), u"Checking your mailbox…"_qs);
        QCOMPARE(s.waitingHeadline(), u"Checking your mailbox…"_qs);
        QVERIFY(s.waitingDetail().isEmpty());
        auto &add = fakes->signedInAdds.at(0);
        QCOMPARE(add.kind, ProviderKind::gmail);
        if (outcome == 4)
            add.reply->fail(MailError::auth(u"Authentication failed."_qs));
        else
            add.reply->succeed(outcome == 1 ? std::optional(u"Sending couldn’t be verified"_qs) : std::nullopt);
    }
    QCOMPARE(s.errorText(), error);
    QCOMPARE(s.pane(), pane);
    QCOMPARE(closes.count(), dismissed ? 1 : 0);
    // Every outcome ends with the task gone and no status left.
    QVERIFY(!s.working());
    QVERIFY(!s.waitingForBrowser());
    QVERIFY(s.status().isEmpty());
    QVERIFY(!s.hasSignInTask());
}

void tst_AddAccountController::deviceCode_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https page opens at once") << "https://microsoft.test/devicelogin" << true;
    QTest::newRow("http page is only shown") << "http://microsoft.test/devicelogin" << false;
}

void tst_AddAccountController::deviceCode()
{
    QFETCH(QString, address);
    QFETCH(bool, opens);

    AddAccountController &s = sheet();
    s.choose(ProviderKind::microsoft365, AddAccountController::Mode::signIn);
    // Only microsoft365 offers the device code here; once the flow starts, the offer disappears
    // while it waits for the code.
    QVERIFY(s.showUseCode());
    s.startDeviceCode();
    QCOMPARE(s.signInContent(), u"button"_qs);
    QVERIFY(s.working());
    QVERIFY(!s.showUseCode());

    OAuthFlow::DeviceCode code;
    code.userCode = u"INVENTED-42"_qs;
    code.verificationURL = QUrl(address);
    fakes->deviceStarts.at(0)->succeed(code);
    QCOMPARE(s.signInContent(), u"deviceCode"_qs);
    QCOMPARE(s.deviceCodePrompt(), u"Go to "_qs + address + u" and type this code:"_qs);
    // An https page is opened automatically once; an http page is only shown in the prompt.
    QCOMPARE(fakes->opened, opens ? QList{QUrl(address)} : QList<QUrl>());
    QCOMPARE(s.canOpenVerificationPage(), opens);
    s.openVerificationPage();
    // Opening by hand adds a second open for https and does nothing for http.
    QCOMPARE(fakes->opened.size(), opens ? 2 : 0);
    s.copyCode();
    QCOMPARE(fakes->copied, QList{u"INVENTED-42"_qs});

    // The token says not personal, so the add keeps the microsoft365 kind.
    fakes->deviceFinishes.at(0)->succeed(token(OAuthProvider::microsoft, u"ann@contoso.test"_qs, false));
    QCOMPARE(s.signInContent(), u"waiting"_qs);
    QCOMPARE(s.waitingHeadline(), u"Checking your mailbox…"_qs);
    QCOMPARE(fakes->signedInAdds.at(0).kind, ProviderKind::microsoft365);
    fakes->signedInAdds.at(0).reply->succeed(std::nullopt);
    QVERIFY(!s.working());
    // A clean add clears the device code and ends the task.
    QVERIFY(!s.deviceCode());
}

void tst_AddAccountController::finishKind_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("provider");
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("personal");
    QTest::addColumn<QString>("resolved");

    // personal: -1 the token does not say, 0 false, 1 true.
    QTest::newRow("google keeps the chosen kind") << "gmail" << 0 << "ann@gmail.com" << 1 << "gmail";
    // Worked case: chosen microsoft365, token personal true, so the add goes as outlook.
    QTest::newRow("personal account chosen as 365") << "microsoft365" << 1 << "ann@contoso.test" << 1 << "outlook";
    QTest::newRow("work account chosen as outlook") << "outlook" << 1 << "ann@contoso.test" << 0 << "microsoft365";
    QTest::newRow("consumer domain, token silent") << "microsoft365" << 1 << "ann@hotmail.com" << -1 << "outlook";
    QTest::newRow("other domain, token silent") << "microsoft365" << 1 << "ann@contoso.test" << -1 << "microsoft365";
    QTest::newRow("no address keeps the kind") << "microsoft365" << 1 << "" << 1 << "microsoft365";
}

void tst_AddAccountController::finishKind()
{
    QFETCH(QString, chosen);
    QFETCH(int, provider);
    QFETCH(QString, email);
    QFETCH(int, personal);
    QFETCH(QString, resolved);

    AddAccountController &s = sheet();
    s.choose(chosen, u"signIn"_qs);
    s.signInInstead();
    s.startSignIn();
    fakes->signIns.at(0).reply->succeed(token(provider ? OAuthProvider::microsoft : OAuthProvider::google,
                                               email.isEmpty() ? std::nullopt : std::optional(email),
                                               personal < 0 ? std::nullopt : std::optional(personal == 1)));
    QCOMPARE(rawValue(fakes->signedInAdds.at(0).kind), resolved);
    // No address was typed, so the add carries none.
    QVERIFY(!fakes->signedInAdds.at(0).typed);
}

void tst_AddAccountController::unnamedAddressAsksForIt()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::outlook, AddAccountController::Mode::signIn);
    s.startSignIn();
    // The first attempt has nothing typed, so no hint goes to the browser.
    QVERIFY(!fakes->signIns.at(0).hint);
    fakes->signIns.at(0).reply->succeed(token(OAuthProvider::microsoft));
    fakes->signedInAdds.at(0).reply->fail(
        OAuthError::server(u"Microsoft didn't say which address signed in. Type it in and try again."_qs));
    // The failing add asks for an address and shows the server's sentence as the error.
    QVERIFY(s.askEmail());
    QVERIFY(s.errorText().startsWith(u"Microsoft didn't say which address"_qs));

    // An empty row sends no address; a typed one goes as the hint and to the store.
    s.startSignIn();
    // Once the address row is shown, the hint is an engaged optional holding an empty string.
    QCOMPARE(fakes->signIns.at(1).hint, std::optional(QString()));
    s.cancelSignIn();
    s.setTypedEmail(u"ann@outlook.com"_qs);
    s.startSignIn();
    // The typed address goes as the hint and, below, as the typed address of the add.
    QCOMPARE(fakes->signIns.at(2).hint, std::optional(u"ann@outlook.com"_qs));
    fakes->signIns.at(2).reply->succeed(token(OAuthProvider::microsoft));
    QCOMPARE(fakes->signedInAdds.at(1).typed, std::optional(u"ann@outlook.com"_qs));
    // outlook was chosen and the token is silent, so the kind stays outlook.
    QCOMPARE(fakes->signedInAdds.at(1).kind, ProviderKind::outlook);
    QVERIFY(!s.error());
}

void tst_AddAccountController::recoveryRetry_data()
{
    QTest::addColumn<bool>("needsSignIn");
    QTest::addColumn<QString>("content");
    QTest::newRow("sign-in no longer accepted: back to the button") << true << "button";
    QTest::newRow("other failure keeps the recovery view") << false << "recovery";
}

void tst_AddAccountController::recoveryRetry()
{
    QFETCH(bool, needsSignIn);
    QFETCH(QString, content);

    AddAccountController &s = sheet();
    s.choose(ProviderKind::microsoft365, AddAccountController::Mode::signIn);
    s.startSignIn();
    fakes->signIns.at(0).reply->succeed(token(OAuthProvider::microsoft, u"ann@outlook.com"_qs, true));
    // A personal token already switched the provider to outlook before the IMAP access refusal;
    // the refusal opens the recovery view with its diagnostic, not an error.
    fakes->signedInAdds.at(0).reply->fail(MicrosoftIMAPAccessError(u"Microsoft answered: invented refusal."_qs));
    QCOMPARE(s.signInContent(), u"recovery"_qs);
    QCOMPARE(s.provider(), std::optional(ProviderKind::outlook));
    QCOMPARE(s.pendingKind(), u"outlook"_qs);
    QCOMPARE(s.pendingDiagnostic(), u"Microsoft answered: invented refusal."_qs);
    QVERIFY(!s.error());
    QVERIFY(!s.showUseCode());

    // In recovery the default action refreshes the token instead of a new sign-in.
    s.defaultAction();
    QCOMPARE(fakes->refreshes.size(), 1);
    QCOMPARE(s.signInContent(), u"waiting"_qs);
    s.retryMailboxConnection();
    // A retry while the refresh runs is ignored; the count stays at one.
    QCOMPARE(fakes->refreshes.size(), 1);
    // A needs-sign-in refusal drops the pending mailbox and returns to the button; any other
    // failure keeps recovery and the pending mailbox, with an error shown either way.
    if (needsSignIn)
        fakes->refreshes.at(0).second->fail(
            OAuthError::needsSignIn(u"Microsoft gave no lasting sign-in for this account. Sign in again."_qs));
    else
        fakes->refreshes.at(0).second->fail(MailError::connect(u"invented network failure"_qs));
    QCOMPARE(s.signInContent(), content);
    QVERIFY(s.hasError());
    QCOMPARE(bool(s.pendingMailbox()), !needsSignIn);

    if (!needsSignIn) {
        // A retry that is refused again shows the new diagnostic.
        s.retryMailboxConnection();
        // The second refresh succeeds and a second add is refused again, replacing the diagnostic
        // without raising an error.
        fakes->refreshes.at(1).second->succeed(token(OAuthProvider::microsoft, u"ann@outlook.com"_qs, true));
        fakes->signedInAdds.at(1).reply->fail(MicrosoftIMAPAccessError(u"Microsoft answered: still blocked."_qs));
        QCOMPARE(s.pendingDiagnostic(), u"Microsoft answered: still blocked."_qs);
        QVERIFY(!s.error());
    }
}

void tst_AddAccountController::passwordChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("imapPort");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QString>("error");

    // Checks run in order: ports, then hosts and password, then unencrypted security on a remote
    // host; rows such as ports before hosts prove the order.
    const QString ports = u"Enter valid IMAP and SMTP ports (1–65535)."_qs;
    const QString missing = u"Enter the incoming server, outgoing server, and password."_qs;
    const QString clear = u"“None” would send your password unencrypted. Choose SSL/TLS or STARTTLS."_qs;
    // A leading plus is accepted, while a leading space, letters, zero, values above 65535 and
    // overflowing digits are not.
    QTest::newRow("+993 is 993") << "imap" << "+993" << "mail.example.test" << "pw" << "tls" << "";
    QTest::newRow("leading space") << "imap" << " 993" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("zero") << "imap" << "0" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("65536") << "imap" << "65536" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("empty") << "imap" << "" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("letter") << "imap" << "9a" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("overflow") << "imap" << "99999999999999999999" << "mail.example.test" << "pw" << "tls" << ports;
    QTest::newRow("ports before hosts") << "imap" << "0" << "   " << "pw" << "tls" << ports;
    QTest::newRow("hosts of spaces") << "imap" << "993" << "   " << "pw" << "tls" << missing;
    // An empty host column leaves the provider's preset hosts; a password of only whitespace
    // counts as missing.
    QTest::newRow("gmail password of whitespace") << "gmail" << "993" << "" << " \t " << "tls" << missing;
    QTest::newRow("None on a remote host") << "imap" << "993" << "mail.example.test" << "pw" << "none" << clear;
    QTest::newRow("None after the other checks") << "imap" << "993" << "   " << "pw" << "none" << missing;
    // Unencrypted is allowed only for a local host, as a local bridge needs.
    QTest::newRow("None on a local bridge") << "imap" << "993" << "127.0.0.1" << "pw" << "none" << "";
    QTest::newRow("None on localhost") << "imap" << "993" << "localhost" << "pw" << "none" << "";
}

void tst_AddAccountController::passwordChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, imapPort);
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(QString, security);
    QFETCH(QString, error);

    AddAccountController &s = sheet();
    s.choose(kind, u"password"_qs);
    s.setEmail(kind == u"gmail" ? u"ann@gmail.com"_qs : u"ann@example.test"_qs);
    s.setPassword(password);
    s.setImapPort(imapPort);
    if (!host.isEmpty()) {
        s.setImapHost(host);
        s.setSmtpHost(host);
    }
    // Only the outgoing security changes; the incoming one stays as the provider set it.
    s.setSmtpSecRaw(security);
    // Submitting stays enabled for bad input because the checks run on submit.
    QVERIFY(s.canSubmitPassword());
    s.signInWithPassword();
    QCOMPARE(s.errorText(), error);
    QCOMPARE(fakes->passwordAdds.size(), error.isEmpty() ? 1 : 0);
    QCOMPARE(s.working(), error.isEmpty());
    // The port text is kept as typed, plus sign included.
    QCOMPARE(s.imapPort(), imapPort);
}

void tst_AddAccountController::passwordAccount()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::imap, AddAccountController::Mode::password);
    // Worked case: the email is trimmed, the blank username falls back to it, the gmail domain
    // turns imap into gmail with name Gmail, and the gmail password loses its spaces and tab.
    s.setEmail(u"  ann@gmail.com \n"_qs);
    s.setUsername(QString());
    s.setPassword(u"abcd efgh\tijkl mnop"_qs);
    s.setSenderName(u" Ann "_qs);
    s.setImapHost(u" imap.gmail.com "_qs);
    s.setSmtpHost(u"smtp.gmail.com"_qs);
    s.setSmtpPort(u"587"_qs);
    s.setSmtpSec(Security::starttls);
    QVERIFY(s.canSubmitPassword());
    s.signInWithPassword();
    QCOMPARE(s.status(), u"Signing in…"_qs);
    // While the add runs, submitting is disabled.
    QVERIFY(!s.canSubmitPassword());

    const SheetFakes::PasswordAdd &add = fakes->passwordAdds.at(0);
    QCOMPARE(add.secret, u"abcdefghijklmnop"_qs);
    // The id is a 36-character uppercase string, the length of a UUID written without braces.
    QCOMPARE(add.account.id.size(), 36);
    QCOMPARE(add.account.id, add.account.id.toUpper());
    QCOMPARE(add.account.name, u"Gmail"_qs);
    QCOMPARE(add.account.email, u"ann@gmail.com"_qs);
    // The sender name is passed untrimmed.
    QCOMPARE(add.account.senderName, u" Ann "_qs);
    QCOMPARE(add.account.provider, ProviderKind::gmail);
    QCOMPARE(add.account.imap, (ServerConfig{u"imap.gmail.com"_qs, 993, Security::tls}));
    QCOMPARE(add.account.smtp, (ServerConfig{u"smtp.gmail.com"_qs, 587, Security::starttls}));
    QCOMPARE(add.account.username, u"ann@gmail.com"_qs);
    QCOMPARE(add.account.auth, AuthKind::password);
    QVERIFY(!add.account.isDemo);
    QVERIFY(add.account.inAllInboxes);
    QVERIFY(add.account.aliases.isEmpty());
    QCOMPARE(add.account.colorIndex, 0);
    QVERIFY(add.account.roleOverrides.isEmpty());

    // The same text for iCloud keeps its spaces.
    controller.reset();
    fakes->settleAll();
    sheet().choose(ProviderKind::icloud, AddAccountController::Mode::password);
    sheet().setEmail(u"ann@icloud.com"_qs);
    sheet().setPassword(u"abcd efgh ijkl mnop"_qs);
    sheet().signInWithPassword();
    // iCloud keeps the spaces that gmail strips.
    QCOMPARE(fakes->passwordAdds.at(1).secret, u"abcd efgh ijkl mnop"_qs);
    QCOMPARE(fakes->passwordAdds.at(1).account.name, u"iCloud"_qs);
}

void tst_AddAccountController::passwordOutcome_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("error");
    // dismissed counts dismissRequested emissions.
    QTest::addColumn<int>("dismissed");

    QTest::newRow("added: closes") << 0 << "form" << "" << 1;
    QTest::newRow("sending not verified: warning view")
        << 1 << "warning" << "" << 0;
    QTest::newRow("refused: the server's sentence") << 2 << "form" << "Authentication failed." << 0;
    QTest::newRow("Back while testing: nothing shown") << 3 << "chooser" << "" << 0;
}

void tst_AddAccountController::passwordOutcome()
{
    QFETCH(int, outcome);
    QFETCH(QString, pane);
    QFETCH(QString, error);
    QFETCH(int, dismissed);

    fillPasswordForm(ProviderKind::imap);
    AddAccountController &s = sheet();
    QSignalSpy closes(&s, &AddAccountController::dismissRequested);
    // On the form, the default action submits the password.
    s.defaultAction();
    QVERIFY(s.working());
    auto &reply = fakes->passwordAdds.at(0).reply;
    if (outcome == 3) {
        // Going back stops the running add and leaves for the chooser; the success that follows is
        // ignored.
        s.back();
        QVERIFY(reply->stop.stop_requested());
        reply->succeed(std::nullopt);
    } else if (outcome == 2) {
        reply->fail(MailError::auth(u"Authentication failed."_qs));
    } else {
        reply->succeed(outcome == 1 ? std::optional(u"Incoming mail connected. Sending couldn’t be verified: x"_qs)
                                    : std::nullopt);
    }
    QCOMPARE(s.pane(), pane);
    QCOMPARE(s.errorText(), error);
    QCOMPARE(closes.count(), dismissed);
    QVERIFY(!s.working());
    if (outcome == 1) {
        QCOMPARE(s.warningText(), u"Incoming mail connected. Sending couldn’t be verified: x"_qs);
        // In the warning view the default action closes the sheet.
        s.defaultAction();
        QCOMPARE(closes.count(), 1);
    }
}

void tst_AddAccountController::microsoftAddressRedirects()
{
    AddAccountController &s = sheet();
    fillPasswordForm(ProviderKind::imap);
    // A consumer Microsoft address on generic IMAP switches to outlook's sign-in pane and clears
    // email and password.
    s.setEmail(u"ann@outlook.com"_qs);
    s.signInWithPassword();
    QCOMPARE(s.provider(), std::optional(ProviderKind::outlook));
    QCOMPARE(s.pane(), u"signIn"_qs);
    QVERIFY(s.email().isEmpty());
    QVERIFY(s.password().isEmpty());

    s.choose(ProviderKind::microsoft365, AddAccountController::Mode::password);
    s.setEmail(u"ann@contoso.test"_qs);
    s.setPassword(u"pw"_qs);
    // microsoft365 also refuses the password road and shows sign-in, so no add is recorded.
    s.signInWithPassword();
    QCOMPARE(s.pane(), u"signIn"_qs);
    QVERIFY(fakes->passwordAdds.isEmpty());
}

void tst_AddAccountController::defaultName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");

    QTest::newRow("yahoo") << "yahoo" << "ann@yahoo.com" << "Yahoo";
    // The first domain label is used with a capital first letter and the rest lower-cased.
    QTest::newRow("aol lower-cases the rest") << "aol" << "ann@AOL.com" << "Aol";
    QTest::newRow("subdomain label") << "imap" << "ann@mail.example.test" << "Mail";
    // An empty address or only at signs gives the fallback, while a domain of only dots gives an
    // empty name.
    QTest::newRow("empty address") << "imap" << "" << "Mail";
    QTest::newRow("only at signs") << "imap" << "@@" << "Mail";
    QTest::newRow("domain of dots") << "imap" << "ann@..." << "";
    QTest::newRow("fixed for gmail") << "gmail" << "ann@example.test" << "Gmail";
    QTest::newRow("fixed for microsoft365") << "microsoft365" << "" << "Microsoft 365";
    // Worked case: the first label is the text before the dot; each space-separated word is
    // capitalised, and the hyphen does not start a new word.
    QTest::newRow("word by word") << "imap" << "ann@my-OWN host.test" << "My-Own Host";
}

void tst_AddAccountController::defaultName()
{
    QFETCH(QString, kind);
    QFETCH(QString, email);
    QFETCH(QString, name);
    // The raw kinds in the table are all valid, so the optional is dereferenced directly.
    QCOMPARE(AddAccountController::defaultName(*enumFromRawValue<ProviderKind>(kind), email), name);
}

void tst_AddAccountController::userNameMirrorsAddress()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::yahoo, AddAccountController::Mode::password);
    s.setEmail(u"a"_qs);
    // While the username still equals the previous address, it follows the email.
    s.setEmail(u"ann@yahoo.com"_qs);
    QCOMPARE(s.username(), u"ann@yahoo.com"_qs);
    s.setUsername(u"ann"_qs);
    // After a different username is typed, email changes no longer touch it.
    s.setEmail(u"ann2@yahoo.com"_qs);
    QCOMPARE(s.username(), u"ann"_qs);
    s.setUsername(u"ann2@yahoo.com"_qs);
    // Typing the username back to the current address makes it follow again.
    s.setEmail(u"ann3@yahoo.com"_qs);
    QCOMPARE(s.username(), u"ann3@yahoo.com"_qs);
}

void tst_AddAccountController::discovery()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::imap, AddAccountController::Mode::password);
    s.formShown();
    // Showing the form with no address starts no pause, and neither does an address with a
    // single-label domain.
    QVERIFY(fakes->sleeps.isEmpty());
    s.setEmail(u"ann@example"_qs);
    QVERIFY(fakes->sleeps.isEmpty());

    // A keystroke within the pause stops the pending lookup.
    s.setEmail(u"ann@example.test"_qs);
    s.setEmail(u"ann@example.tes"_qs);
    s.setEmail(u"ann@example.test"_qs);
    QCOMPARE(fakes->sleeps.size(), 3);
    // The first two pauses were stopped by the next keystrokes, the first settling false through
    // the stop callback; only the third, settled by the test, leads to a lookup.
    QVERIFY(fakes->sleeps.at(0)->settled && !*fakes->sleeps.at(0)->value);
    QVERIFY(fakes->sleeps.at(1)->settled);
    fakes->sleeps.at(2)->succeed(true);
    QCOMPARE(fakes->discoveries.size(), 1);
    QCOMPARE(fakes->discoveries.at(0).email, u"ann@example.test"_qs);

    // A result for an address no longer typed is dropped.
    s.setEmail(u"ann@other.test"_qs);
    const AddAccountServices::Servers found{ServerConfig{u"imap.example.test"_qs, 993, Security::tls},
                                            ServerConfig{u"smtp.example.test"_qs, 465, Security::tls}};
    // The result for the old address arrives after the address changed, so the fields stay empty.
    fakes->discoveries.at(0).reply->succeed(found);
    QVERIFY(s.imapHost().isEmpty());

    fakes->sleeps.last()->succeed(true);
    const AddAccountServices::Servers other{ServerConfig{u"imap.other.test"_qs, 143, Security::starttls},
                                            ServerConfig{u"smtp.other.test"_qs, 587, Security::starttls}};
    fakes->discoveries.at(1).reply->succeed(other);
    QCOMPARE(s.imapHost(), u"imap.other.test"_qs);
    // Discovered ports are written as text, and the servers are kept for later comparison.
    QCOMPARE(s.imapPort(), u"143"_qs);
    QCOMPARE(s.imapSec(), Security::starttls);
    QCOMPARE(s.smtpHost(), u"smtp.other.test"_qs);
    QCOMPARE(s.smtpPort(), u"587"_qs);
    QCOMPARE(s.discoveredServers(), std::optional(other));

    // Discovered servers may be replaced by the next address's.
    s.setEmail(u"ann@example.test"_qs);
    fakes->sleeps.last()->succeed(true);
    fakes->discoveries.last().reply->succeed(found);
    QCOMPARE(s.imapHost(), u"imap.example.test"_qs);
}

void tst_AddAccountController::discoveryGuard()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::imap, AddAccountController::Mode::password);
    const AddAccountServices::Servers found{ServerConfig{u"imap.example.test"_qs, 993, Security::tls},
                                            ServerConfig{u"smtp.example.test"_qs, 465, Security::tls}};
    s.setEmail(u"ann@example.test"_qs);
    fakes->sleeps.last()->succeed(true);
    fakes->discoveries.last().reply->succeed(found);
    QVERIFY(s.canAutofillServers());

    // A server field changed by the user: nothing is overwritten, no lookup starts.
    s.setImapPort(u"994"_qs);
    QVERIFY(!s.canAutofillServers());
    s.setEmail(u"ann@other.test"_qs);
    QCOMPARE(fakes->discoveries.size(), 1);

    // A change made while a lookup runs stops its result.
    s.setImapPort(u"993"_qs);
    s.setEmail(u"ann@third.test"_qs);
    fakes->sleeps.last()->succeed(true);
    s.setSmtpHost(u"mine.example.test"_qs);
    fakes->discoveries.last().reply->succeed(found);
    QCOMPARE(s.smtpHost(), u"mine.example.test"_qs);

    // Clearing both hosts lets discovery write again; other providers never discover.
    s.setImapHost(QString());
    s.setSmtpHost(QString());
    QVERIFY(s.canAutofillServers());
    s.choose(ProviderKind::yahoo, AddAccountController::Mode::password);
    // The pause count is taken before typing so the unchanged count proves yahoo starts no lookup.
    const qsizetype sleeps = fakes->sleeps.size();
    s.setEmail(u"ann@yahoo.com"_qs);
    QCOMPARE(fakes->sleeps.size(), sleeps);
}

void tst_AddAccountController::gmailHint_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("hint");

    // The hint appears for a non-empty gmail password that does not come to 16 characters once
    // whitespace is dropped; 15 and 17 both show it.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("four groups of four") << "abcd efgh ijkl mnop" << false;
    QTest::newRow("tabs and line feeds") << "abcd\tefgh\nijkl\r\nmnop" << false;
    QTest::newRow("fifteen") << "abcd efgh ijkl mno" << true;
    QTest::newRow("seventeen") << "abcd efgh ijkl mnopq" << true;
    // An accent made of a base letter and a combining mark counts as one character, so the total
    // stays 16.
    QTest::newRow("accents count once") << u"abcd efgh ijkl mnoe\u0301"_qs << false;
    QTest::newRow("precomposed accent") << u"abcd efgh ijkl mno\u00e9"_qs << false;
}

void tst_AddAccountController::gmailHint()
{
    QFETCH(QString, password);
    QFETCH(bool, hint);

    AddAccountController &s = sheet();
    s.choose(ProviderKind::gmail, AddAccountController::Mode::password);
    s.setPassword(password);
    QCOMPARE(s.showGmailHint(), hint);
    // The hint is gmail-only; the same password on iCloud never shows it.
    s.choose(ProviderKind::icloud, AddAccountController::Mode::password);
    s.setPassword(password);
    QVERIFY(!s.showGmailHint());
}

void tst_AddAccountController::senderNamePrefill()
{
    AddAccountController &s = sheet();
    s.choose(ProviderKind::yahoo, AddAccountController::Mode::password);
    s.formShown();
    // An empty sender name is prefilled from the fake's full name when the form is shown.
    QCOMPARE(s.senderName(), u"Ada Lovelace"_qs);
    s.setSenderName(u"Ann"_qs);
    s.formShown();
    // A typed sender name is not replaced on the next formShown.
    QCOMPARE(s.senderName(), u"Ann"_qs);
}

// Only a QCoreApplication is needed, which Reply::settle uses to process events.
QTEST_GUILESS_MAIN(tst_AddAccountController)
#include "tst_AddAccountController.moc"
