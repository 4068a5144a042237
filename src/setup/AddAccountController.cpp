#include "AddAccountController.h"

#include "CaseTitle.h"
#include "EnumCases.h"
#include "ErrorDescription.h"
#include "Graphemes.h"
#include "MailAddress.h"
#include "MailError.h"
#include "MailStore.h"
#include "OAuthProviderOfKind.h"
#include "OAuthError.h"
#include "ProviderPresets.h"
#include "UnicodeText.h"
#include "Uuid.h"
#include "WordCase.h"

#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <limits>

namespace {

// Typing pauses shorter than this start no lookup.
constexpr std::chrono::milliseconds discoveryPause{300};
// A Google app password: 16 letters, typed in groups with spaces or not.
constexpr qsizetype appPasswordLength = 16;

const QString checkingMailbox = u"Checking your mailbox…"_qs;
const QString passwordKeptSentence = u"The password is checked with the server, then kept in your keyring."_qs;

bool isMicrosoftKind(ProviderKind kind)
{
    return kind == ProviderKind::outlook || kind == ProviderKind::microsoft365;
}

void throwIfStopped(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw MailError::cancelled();
}

bool validAddress(const QString &text)
{
    return MailAddress{QString(), text}.isValid();
}

// A host that stays on this machine: a local bridge may take passwords without encryption.
bool isLoopbackHost(const QString &host)
{
    return host == u"127.0.0.1" || host == u"localhost" || host == u"::1";
}

QVariantMap tile(const QString &kind, const QString &title, const QString &hint, bool featured)
{
    return {{u"kind"_qs, kind}, {u"title"_qs, title}, {u"hint"_qs, hint}, {u"featured"_qs, featured}};
}

} // namespace

AddAccountController::AddAccountController(AddAccountServices services, std::optional<ProviderKind> startOn,
                                           QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_startOn(startOn)
{
}

AddAccountController::~AddAccountController()
{
    m_discoveryStop.request_stop();
    m_signInStop.request_stop();
}

template <typename T>
void AddAccountController::assign(T &field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    touch();
}

void AddAccountController::setName(const QString &value) { assign(m_name, value); }
void AddAccountController::setSenderName(const QString &value) { assign(m_senderName, value); }
void AddAccountController::setPassword(const QString &value) { assign(m_password, value); }
void AddAccountController::setUsername(const QString &value) { assign(m_username, value); }
void AddAccountController::setImapHost(const QString &value) { assign(m_imapHost, value); }
void AddAccountController::setImapPort(const QString &value) { assign(m_imapPort, value); }
void AddAccountController::setImapSec(Security value) { assign(m_imapSec, value); }
void AddAccountController::setSmtpHost(const QString &value) { assign(m_smtpHost, value); }
void AddAccountController::setSmtpPort(const QString &value) { assign(m_smtpPort, value); }
void AddAccountController::setSmtpSec(Security value) { assign(m_smtpSec, value); }
void AddAccountController::setShowAdvanced(bool value) { assign(m_showAdvanced, value); }
void AddAccountController::setTypedEmail(const QString &value) { assign(m_typedEmail, value); }

void AddAccountController::setEmail(const QString &value)
{
    if (value == m_email)
        return;
    const QString old = std::exchange(m_email, value);
    if (m_username.isEmpty() || m_username == old)
        m_username = value;
    touch();
    restartDiscovery();
}

// ---- the sheet

void AddAccountController::shown()
{
    refreshConfigured();
    if (const std::optional<ProviderKind> start = std::exchange(m_startOn, std::nullopt))
        choose(*start, Mode::signIn);
}

void AddAccountController::refreshConfigured()
{
    for (OAuthProvider provider : {OAuthProvider::google, OAuthProvider::microsoft})
        checkClient(QPointer(this), provider);
}

QCoro::Task<> AddAccountController::checkClient(QPointer<AddAccountController> self, OAuthProvider provider)
{
    const auto ask = self->m_services.hasClient;
    bool present = false;
    try {
        present = co_await ask(provider);
    } catch (...) {
        present = false;
    }
    if (!self)
        co_return;
    self->m_configured.insert(provider, present);
    self->touch();
}

void AddAccountController::choose(ProviderKind kind, Mode mode)
{
    if (!m_provider || *m_provider != kind) {
        m_name.clear();
        m_email.clear();
        m_username.clear();
        m_password.clear();
        m_askEmail = false;
        m_typedEmail.clear();
        m_discoveredServers.reset();
    }
    m_provider = kind;
    m_mode = isMicrosoftKind(kind) ? mode : Mode::password;
    m_error.reset();
    if (const std::optional<ProviderPresets::Preset> preset = ProviderPresets::preset(kind)) {
        m_imapHost = preset->imap.host;
        m_imapPort = QString::number(preset->imap.port);
        m_imapSec = preset->imap.security;
        m_smtpHost = preset->smtp.host;
        m_smtpPort = QString::number(preset->smtp.port);
        m_smtpSec = preset->smtp.security;
        m_showAdvanced = kind == ProviderKind::proton;
    } else {
        m_imapHost.clear();
        m_imapPort = u"993"_qs;
        m_imapSec = Security::tls;
        m_smtpHost.clear();
        m_smtpPort = u"465"_qs;
        m_smtpSec = Security::tls;
        m_showAdvanced = true;
    }
    touch();
}

void AddAccountController::choose(const QString &kind, const QString &mode)
{
    if (const std::optional<ProviderKind> value = enumFromRawValue<ProviderKind>(kind))
        choose(*value, mode == u"password" ? Mode::password : Mode::signIn);
}

void AddAccountController::back()
{
    cancelSignIn();
    m_pendingMailbox.reset();
    m_provider.reset();
    m_error.reset();
    m_mode = Mode::signIn;
    touch();
}

void AddAccountController::dismiss()
{
    emit dismissRequested();
}

void AddAccountController::hover(const QString &kind, bool inside)
{
    const std::optional<ProviderKind> value = enumFromRawValue<ProviderKind>(kind);
    if (inside)
        assign(m_hoveredProvider, value);
    else if (m_hoveredProvider == value)
        assign(m_hoveredProvider, std::optional<ProviderKind>());
}

void AddAccountController::defaultAction()
{
    const QString shown = pane();
    if (shown == u"warning") {
        dismiss();
    } else if (shown == u"form") {
        if (canSubmitPassword())
            signInWithPassword();
    } else if (shown == u"signIn") {
        const QString content = signInContent();
        if (content == u"button" && !m_working)
            startSignIn();
        else if (content == u"recovery" && !m_working)
            retryMailboxConnection();
        else if (content == u"unavailable" && oauthProvider() == OAuthProvider::google)
            continueWithPassword();
    }
}

std::optional<OAuthProvider> AddAccountController::oauthProvider() const
{
    return m_provider ? oauthProviderOf(*m_provider) : std::nullopt;
}

// ---- the one sign-in task

void AddAccountController::runSignIn(Work work)
{
    if (m_signInTask)
        return;
    m_error.reset();
    m_working = true;
    const QUuid attempt = QUuid::createUuid();
    m_signInAttempt = attempt;
    m_signInStop = std::stop_source();
    touch();
    QCoro::Task<> task = attemptBody(QPointer(this), attempt, m_signInStop.get_token(), std::move(work));
    // Work that ended without waiting has already reset the sheet.
    if (m_signInAttempt == attempt && !task.isReady())
        m_signInTask.emplace(std::move(task));
}

QCoro::Task<> AddAccountController::attemptBody(QPointer<AddAccountController> self, QUuid attempt,
                                                std::stop_token stop, Work work)
{
    std::exception_ptr failure;
    try {
        co_await work(stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->finishAttempt(attempt, failure);
}

void AddAccountController::finishAttempt(const QUuid &attempt, const std::exception_ptr &failure)
{
    // A stale attempt, cancelled and overtaken by a newer one, leaves the sheet alone.
    if (m_signInAttempt != attempt)
        return;
    if (failure && !ErrorDescription::isCancellation(failure))
        show(failure);
    cancelSignIn();
}

void AddAccountController::cancelSignIn()
{
    m_signInAttempt.reset();
    m_signInStop.request_stop();
    m_signInTask.reset();
    m_waitingForBrowser = false;
    m_deviceCode.reset();
    m_working = false;
    m_status.clear();
    touch();
}

void AddAccountController::show(const std::exception_ptr &failure)
{
    const QString text = MailError::describe(failure);
    if (text.contains(AccountDirectory::noAddressWords))
        m_askEmail = true;
    m_error = text;
    touch();
}

void AddAccountController::startSignIn()
{
    if (!m_provider || m_working)
        return;
    const std::optional<OAuthProvider> provider = oauthProviderOf(*m_provider);
    if (!provider)
        return;
    runSignIn([self = QPointer(this), kind = *m_provider, oauth = *provider](std::stop_token stop) {
        return browserWork(self, kind, oauth, std::move(stop));
    });
}

QCoro::Task<> AddAccountController::browserWork(QPointer<AddAccountController> self, ProviderKind kind,
                                                OAuthProvider provider, std::stop_token stop)
{
    self->m_waitingForBrowser = true;
    self->touch();
    const std::optional<QString> hint = self->m_askEmail ? std::optional(self->m_typedEmail) : std::nullopt;
    const auto signIn = self->m_services.signIn;
    OAuthToken token = co_await signIn(provider, hint, self->m_services.openURL, stop);
    throwIfStopped(stop);
    if (!self)
        throw MailError::cancelled();
    self->m_status = checkingMailbox;
    self->touch();
    co_await finish(self, std::move(token), kind, stop);
}

void AddAccountController::startDeviceCode()
{
    if (!m_provider || m_working || oauthProviderOf(*m_provider) != OAuthProvider::microsoft)
        return;
    runSignIn([self = QPointer(this), kind = *m_provider](std::stop_token stop) {
        return deviceCodeWork(self, kind, std::move(stop));
    });
}

QCoro::Task<> AddAccountController::deviceCodeWork(QPointer<AddAccountController> self, ProviderKind kind,
                                                   std::stop_token stop)
{
    const auto start = self->m_services.startDeviceCode;
    const auto wait = self->m_services.finishDeviceCode;
    OAuthFlow::DeviceCode code = co_await start();
    throwIfStopped(stop);
    if (!self)
        throw MailError::cancelled();
    self->m_deviceCode = code;
    self->touch();
    self->openVerificationPage();
    OAuthToken token = co_await wait(code, stop);
    throwIfStopped(stop);
    if (!self)
        throw MailError::cancelled();
    self->m_deviceCode.reset();
    self->m_status = checkingMailbox;
    self->m_waitingForBrowser = true;
    self->touch();
    co_await finish(self, std::move(token), kind, stop);
}

QCoro::Task<> AddAccountController::finish(QPointer<AddAccountController> self, OAuthToken token, ProviderKind kind,
                                           std::stop_token stop)
{
    ProviderKind resolved = kind;
    if (token.provider == OAuthProvider::microsoft) {
        const std::optional<QString> address =
            token.email ? token.email : self->m_askEmail ? std::optional(self->m_typedEmail) : std::nullopt;
        if (address) {
            if (token.isMicrosoftPersonal)
                resolved = *token.isMicrosoftPersonal ? ProviderKind::outlook : ProviderKind::microsoft365;
            else if (ProviderPresets::detect(*address) == ProviderKind::outlook)
                resolved = ProviderKind::outlook;
        }
    }
    const std::optional<QString> typed = self->m_askEmail ? std::optional(self->m_typedEmail) : std::nullopt;
    const auto add = self->m_services.addSignedInAccount;
    std::optional<QString> notice;
    std::optional<MicrosoftIMAPAccessError> refused;
    try {
        notice = co_await add(token, resolved, typed, stop);
    } catch (const MicrosoftIMAPAccessError &issue) {
        refused = issue;
    }
    if (!self)
        throw MailError::cancelled();
    if (refused) {
        throwIfStopped(stop);
        self->m_provider = resolved;
        self->m_pendingMailbox = PendingMailbox{std::move(token), resolved, *refused};
        self->touch();
        co_return;
    }
    self->m_pendingMailbox.reset();
    if (notice) {
        self->m_warning = notice;
        self->touch();
    } else {
        self->dismiss();
    }
}

void AddAccountController::useAppPassword()
{
    if (!m_provider)
        return;
    cancelSignIn();
    choose(*m_provider, Mode::password);
}

void AddAccountController::copyCode()
{
    if (m_deviceCode)
        m_services.copy(m_deviceCode->userCode);
}

void AddAccountController::openVerificationPage()
{
    if (canOpenVerificationPage())
        m_services.openURL(m_deviceCode->verificationURL);
}

// ---- recovery and the unavailable card

void AddAccountController::retryMailboxConnection()
{
    if (!m_pendingMailbox)
        return;
    runSignIn([self = QPointer(this), pending = *m_pendingMailbox](std::stop_token stop) {
        return retryWork(self, pending, std::move(stop));
    });
}

QCoro::Task<> AddAccountController::retryWork(QPointer<AddAccountController> self, PendingMailbox pending,
                                              std::stop_token stop)
{
    self->m_waitingForBrowser = true;
    self->m_status = checkingMailbox;
    self->touch();
    const auto refresh = self->m_services.refresh;
    std::optional<OAuthToken> fresh;
    std::exception_ptr failure;
    try {
        fresh = co_await refresh(pending.token, stop);
    } catch (const OAuthError &e) {
        // The provider no longer takes the kept sign-in: only a new one helps.
        if (e.kind == OAuthError::Kind::needsSignIn && self) {
            self->m_pendingMailbox.reset();
            self->touch();
        }
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    throwIfStopped(stop);
    if (!self)
        throw MailError::cancelled();
    co_await finish(self, std::move(*fresh), pending.kind, stop);
}

void AddAccountController::continueWithPassword()
{
    if (m_provider)
        choose(*m_provider, Mode::password);
}

void AddAccountController::openLink(const QString &which)
{
    QString address;
    if (which == u"outlookSettings")
        address = MicrosoftIMAPAccessError::outlookSettings();
    else if (which == u"recentActivity")
        address = MicrosoftIMAPAccessError::recentActivity();
    else if (which == u"twoStep")
        address = u"https://myaccount.google.com/signinoptions/twosv"_qs;
    else if (which == u"appPasswords")
        address = u"https://myaccount.google.com/apppasswords"_qs;
    else if (which == u"passwordHelp" && m_provider) {
        if (const std::optional<ProviderPresets::Preset> preset = ProviderPresets::preset(*m_provider))
            address = preset->passwordURL.value_or(QString());
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!address.isEmpty() && url.isValid())
        m_services.openURL(url);
}

// ---- password and server form

void AddAccountController::formShown()
{
    if (m_senderName.isEmpty())
        assign(m_senderName, m_services.fullUserName());
    restartDiscovery();
}

void AddAccountController::restartDiscovery()
{
    m_discoveryStop.request_stop();
    m_discoveryStop = std::stop_source();
    m_discovery.reset();
    if (m_provider != ProviderKind::imap)
        return;
    QCoro::Task<> run = guess(QPointer(this), UnicodeText::trimmed(m_email), m_discoveryStop.get_token());
    if (!run.isReady())
        m_discovery.emplace(std::move(run));
}

QCoro::Task<> AddAccountController::guess(QPointer<AddAccountController> self, QString typed, std::stop_token stop)
{
    if (!validAddress(typed) || !self->canAutofillServers())
        co_return;
    const auto sleep = self->m_services.sleep;
    const auto discover = self->m_services.discover;
    const bool slept = co_await sleep(discoveryPause, stop);
    if (!slept || stop.stop_requested() || !self)
        co_return;
    std::optional<AddAccountServices::Servers> found;
    try {
        found = co_await discover(typed);
    } catch (...) {
        co_return;
    }
    if (!found || stop.stop_requested() || !self)
        co_return;
    AddAccountController &sheet = *self;
    if (sheet.m_provider != ProviderKind::imap || UnicodeText::trimmed(sheet.m_email) != typed
        || !sheet.canAutofillServers())
        co_return;
    sheet.m_imapHost = found->first.host;
    sheet.m_imapPort = QString::number(found->first.port);
    sheet.m_imapSec = found->first.security;
    sheet.m_smtpHost = found->second.host;
    sheet.m_smtpPort = QString::number(found->second.port);
    sheet.m_smtpSec = found->second.security;
    sheet.m_discoveredServers = found;
    sheet.touch();
}

bool AddAccountController::canAutofillServers() const
{
    if (m_imapHost.isEmpty() && m_smtpHost.isEmpty())
        return true;
    if (!m_discoveredServers)
        return false;
    const auto same = [](const ServerConfig &found, const QString &host, const QString &port, Security security) {
        const std::optional<int> number = parsePort(port);
        return host == found.host && number && *number == found.port && security == found.security;
    };
    return same(m_discoveredServers->first, m_imapHost, m_imapPort, m_imapSec)
           && same(m_discoveredServers->second, m_smtpHost, m_smtpPort, m_smtpSec);
}

std::optional<int> AddAccountController::parsePort(const QString &text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        at = 1;
    }
    if (at == text.size())
        return std::nullopt;
    long long value = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text.at(at).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

QString AddAccountController::defaultName(ProviderKind kind, const QString &email)
{
    switch (kind) {
    case ProviderKind::gmail:
    case ProviderKind::outlook:
    case ProviderKind::microsoft365:
    case ProviderKind::icloud:
        return ::title(kind);
    default:
        break;
    }
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return u"Mail"_qs;
    const QStringList labels = pieces.last().split(u'.', Qt::SkipEmptyParts);
    return capitalisedWords(labels.isEmpty() ? QString() : labels.first());
}

void AddAccountController::signInWithPassword()
{
    if (!m_provider)
        return;
    const ProviderKind kind = *m_provider;
    const QString address = UnicodeText::trimmed(m_email);
    const ProviderKind resolved = kind == ProviderKind::imap ? ProviderPresets::detect(address) : kind;
    if (isMicrosoftKind(resolved)) {
        choose(resolved, Mode::signIn);
        return;
    }
    const std::optional<int> imapPort = parsePort(m_imapPort);
    const std::optional<int> smtpPort = parsePort(m_smtpPort);
    const auto inRange = [](const std::optional<int> &port) { return port && *port >= 1 && *port <= 65535; };
    if (!inRange(imapPort) || !inRange(smtpPort)) {
        assign(m_error, std::optional(u"Enter valid IMAP and SMTP ports (1–65535)."_qs));
        return;
    }
    Account account;
    account.id = Uuid::make();
    account.name = m_name.isEmpty() ? defaultName(resolved, m_email) : m_name;
    account.email = address;
    account.senderName = m_senderName;
    account.provider = resolved;
    account.imap = ServerConfig{UnicodeText::trimmed(m_imapHost), *imapPort, m_imapSec};
    account.smtp = ServerConfig{UnicodeText::trimmed(m_smtpHost), *smtpPort, m_smtpSec};
    account.username = UnicodeText::trimmed(m_username.isEmpty() ? address : m_username);
    account.auth = AuthKind::password;
    account.isDemo = false;
    account.inAllInboxes = true;
    // The store gives the colour slot when it installs the account.
    account.colorIndex = 0;
    const QString secret = ProviderPresets::normalizePassword(m_password, resolved);
    if (account.imap.host.isEmpty() || account.smtp.host.isEmpty() || secret.isEmpty()) {
        assign(m_error, std::optional(u"Enter the incoming server, outgoing server, and password."_qs));
        return;
    }
    const auto clearText = [](const ServerConfig &server) {
        return server.security == Security::none && !isLoopbackHost(server.host);
    };
    if (clearText(account.imap) || clearText(account.smtp)) {
        assign(m_error,
               std::optional(u"“None” would send your password unencrypted. Choose SSL/TLS or STARTTLS."_qs));
        return;
    }
    runSignIn([self = QPointer(this), account, secret](std::stop_token stop) {
        return passwordWork(self, account, secret, std::move(stop));
    });
}

QCoro::Task<> AddAccountController::passwordWork(QPointer<AddAccountController> self, Account account, QString secret,
                                                 std::stop_token stop)
{
    self->m_status = u"Signing in…"_qs;
    self->touch();
    const auto add = self->m_services.addAccount;
    const std::optional<QString> notice = co_await add(std::move(account), std::move(secret), stop);
    throwIfStopped(stop);
    if (!self)
        throw MailError::cancelled();
    if (notice) {
        self->m_warning = notice;
        self->touch();
    } else {
        self->dismiss();
    }
}

void AddAccountController::signInInstead()
{
    cancelSignIn();
    m_error.reset();
    m_mode = Mode::signIn;
    touch();
}

bool AddAccountController::showGmailHint() const
{
    if (m_provider != ProviderKind::gmail || m_password.isEmpty())
        return false;
    return Graphemes::count(ProviderPresets::normalizePassword(m_password, ProviderKind::gmail)) != appPasswordLength;
}

QString AddAccountController::securityTitle(const QString &raw)
{
    return caseTitle(enumFromRawValue<Security>(raw).value_or(Security::tls), {u"SSL/TLS", u"STARTTLS", u"None"});
}

QStringList AddAccountController::securityChoices()
{
    return {rawValue(Security::tls), rawValue(Security::starttls), rawValue(Security::none)};
}

// ---- texts

QString AddAccountController::providerRaw() const
{
    return m_provider ? rawValue(*m_provider) : QString();
}

QString AddAccountController::imapSecRaw() const { return rawValue(m_imapSec); }
QString AddAccountController::smtpSecRaw() const { return rawValue(m_smtpSec); }

void AddAccountController::setImapSecRaw(const QString &raw)
{
    if (const std::optional<Security> value = enumFromRawValue<Security>(raw))
        setImapSec(*value);
}

void AddAccountController::setSmtpSecRaw(const QString &raw)
{
    if (const std::optional<Security> value = enumFromRawValue<Security>(raw))
        setSmtpSec(*value);
}

QString AddAccountController::hoveredRaw() const
{
    return m_hoveredProvider ? rawValue(*m_hoveredProvider) : QString();
}

QString AddAccountController::title() const
{
    return m_provider ? u"Add "_qs + ::title(*m_provider) : u"Add an account"_qs;
}

QString AddAccountController::subtitle() const
{
    if (!m_provider)
        return u"Choose your email provider to get started."_qs;
    const std::optional<OAuthProvider> oauth = oauthProviderOf(*m_provider);
    if (!oauth)
        return passwordKeptSentence;
    const QString word = ::title(*oauth);
    if (m_mode == Mode::signIn) {
        if (configured(*oauth))
            return u"You sign in on "_qs + word + u"'s own page in your browser. "_qs + u"Wrenfield"_qs
                   + u" never sees your password."_qs;
        return u"Connect using your "_qs + word + u" account."_qs;
    }
    if (*m_provider == ProviderKind::gmail)
        return u"Connect using your Google app password."_qs;
    return passwordKeptSentence;
}

QString AddAccountController::pane() const
{
    if (m_warning)
        return u"warning"_qs;
    if (!m_provider)
        return u"chooser"_qs;
    if (oauthProviderOf(*m_provider) && m_mode == Mode::signIn)
        return u"signIn"_qs;
    return u"form"_qs;
}

QString AddAccountController::signInContent() const
{
    const std::optional<OAuthProvider> oauth = oauthProvider();
    if (!oauth)
        return {};
    // The client checks answer asynchronously: until then the button waits, disabled.
    if (!configuredKnown())
        return u"pending"_qs;
    if (!configured(*oauth))
        return u"unavailable"_qs;
    if (m_deviceCode)
        return u"deviceCode"_qs;
    if (m_waitingForBrowser)
        return u"waiting"_qs;
    if (!m_pendingMailbox)
        return u"button"_qs;
    return u"recovery"_qs;
}

QString AddAccountController::oauthName() const
{
    const std::optional<OAuthProvider> oauth = oauthProvider();
    return oauth ? ::title(*oauth) : QString();
}

QString AddAccountController::tileHint(ProviderKind kind) const
{
    switch (kind) {
    case ProviderKind::outlook:
    case ProviderKind::microsoft365:
        return configured(OAuthProvider::microsoft) ? u"Microsoft sign-in"_qs : u"Sign-in unavailable"_qs;
    case ProviderKind::proton:
        return u"Proton Mail Bridge"_qs;
    case ProviderKind::imap:
        return u"Manual IMAP and SMTP setup"_qs;
    default:
        return u"App password"_qs;
    }
}

QVariantList AddAccountController::featuredProviders() const
{
    const QList<ProviderKind> kinds = configured(OAuthProvider::microsoft)
                                          ? QList{ProviderKind::gmail, ProviderKind::outlook, ProviderKind::icloud}
                                          : QList{ProviderKind::gmail, ProviderKind::icloud, ProviderKind::yahoo};
    QVariantList out;
    for (ProviderKind kind : kinds)
        out.append(tile(rawValue(kind), ::title(kind), tileHint(kind), true));
    return out;
}

QVariantList AddAccountController::otherProviders() const
{
    QList<QString> featured;
    for (const QVariant &each : featuredProviders())
        featured.append(each.toMap().value(u"kind"_qs).toString());
    QVariantList out;
    for (ProviderKind kind : {ProviderKind::outlook, ProviderKind::microsoft365, ProviderKind::yahoo,
                              ProviderKind::fastmail, ProviderKind::aol, ProviderKind::proton, ProviderKind::zoho}) {
        if (!featured.contains(rawValue(kind)))
            out.append(tile(rawValue(kind), ::title(kind), tileHint(kind), false));
    }
    return out;
}

QString AddAccountController::waitingHeadline() const
{
    return m_status.isEmpty() ? u"Finish signing in in your browser…"_qs : m_status;
}

QString AddAccountController::waitingDetail() const
{
    if (!m_status.isEmpty())
        return {};
    return oauthName()
           + u"'s page opened in your default browser. Choose your account and allow Wrenfield to read and send your mail."_qs;
}

QString AddAccountController::deviceCodePrompt() const
{
    if (!m_deviceCode)
        return {};
    return u"Go to "_qs + m_deviceCode->verificationURL.toString() + u" and type this code:"_qs;
}

QString AddAccountController::deviceUserCode() const
{
    return m_deviceCode ? m_deviceCode->userCode : QString();
}

bool AddAccountController::canOpenVerificationPage() const
{
    // A page the provider named over anything but https is shown, never opened.
    return m_deviceCode && m_deviceCode->verificationURL.isValid()
           && m_deviceCode->verificationURL.scheme() == u"https";
}

bool AddAccountController::showUseCode() const
{
    return oauthProvider() == OAuthProvider::microsoft && configured(OAuthProvider::microsoft) && !m_working
           && !m_pendingMailbox;
}

bool AddAccountController::showUseAppPassword() const
{
    return oauthProvider() == OAuthProvider::google && configured(OAuthProvider::google);
}

QString AddAccountController::pendingKind() const
{
    return m_pendingMailbox ? rawValue(m_pendingMailbox->kind) : QString();
}

QString AddAccountController::pendingDiagnostic() const
{
    return m_pendingMailbox ? m_pendingMailbox->issue.diagnostic : QString();
}

QString AddAccountController::recoverySteps() const
{
    return m_pendingMailbox ? MicrosoftIMAPAccessError::recoverySteps(m_pendingMailbox->kind) : QString();
}

QString AddAccountController::unavailableTitle() const
{
    return oauthProvider() == OAuthProvider::microsoft ? u"Microsoft accounts need Sign in with Microsoft"_qs
                                                       : u"Connect Gmail with an app password"_qs;
}

QString AddAccountController::unavailableDetail() const
{
    if (oauthProvider() == OAuthProvider::microsoft)
        return u"This build needs a Microsoft Entra app registration before it can connect Outlook.com or Microsoft 365."_qs;
    return u"It takes a minute: Google makes a 16-letter password just for Wrenfield, and you can remove it at any time."_qs;
}

QString AddAccountController::passwordTitle() const
{
    return m_provider == ProviderKind::proton ? u"Bridge password"_qs : u"App password"_qs;
}

QString AddAccountController::passwordHelp() const
{
    if (!m_provider)
        return {};
    const std::optional<ProviderPresets::Preset> preset = ProviderPresets::preset(*m_provider);
    return preset ? preset->passwordHelp : QString();
}

QString AddAccountController::helpButtonTitle() const
{
    if (!m_provider)
        return {};
    const std::optional<ProviderPresets::Preset> preset = ProviderPresets::preset(*m_provider);
    if (!preset || !preset->passwordURL || !QUrl(*preset->passwordURL, QUrl::StrictMode).isValid())
        return {};
    return *m_provider == ProviderKind::proton ? u"Get Bridge"_qs : u"Get an App Password"_qs;
}

QString AddAccountController::advancedTitle() const
{
    return m_provider == ProviderKind::gmail ? u"Advanced settings"_qs : u"More options"_qs;
}

QString AddAccountController::namePlaceholder() const
{
    return m_provider ? defaultName(*m_provider, m_email) : QString();
}

bool AddAccountController::canSubmitPassword() const
{
    // The ports are checked at "Sign In", and the hosts untrimmed: a host of spaces gets its message there.
    return !m_working && validAddress(UnicodeText::trimmed(m_email)) && !m_password.isEmpty()
           && !m_imapHost.isEmpty() && !m_smtpHost.isEmpty();
}

QString AddAccountController::signInInsteadTitle() const
{
    const std::optional<OAuthProvider> oauth = oauthProvider();
    if (!oauth || !configured(*oauth))
        return {};
    return u"Sign in with "_qs + ::title(*oauth) + u" instead"_qs;
}
