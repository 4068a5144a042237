/*
 * Runs the tour's page moves and serves the store's settings to QML. The constructor takes its
 * start page from the hooks and turns agent-search updates and store changes to settings or
 * accounts into stateChanged, so every property notified by stateChanged is read again. Moves pass
 * through go, which rejects numbers that are no page, and then moveTo, which records the
 * direction, cancels the key form and emits both signals; onward, back and followLink all reach
 * pages through go. The choose and use methods write straight into the store, and the getters read
 * back from it, so the controller keeps only the page, the direction and the key form.
 */
#include "TourController.h"

#include "AICLIStatus.h"
#include "AIProviders.h"
#include "AIService.h"
#include "CommandKeys.h"
#include "EnumCases.h"
#include "MailStore.h"

#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// The accent shown while custom colours are off, and the value chooseAccent compares against to
// set customColours.
constexpr std::uint32_t systemBlue = 0x007AFF;

} // namespace

// m_page reads m_hooks after m_hooks has been moved in; this works because m_hooks is declared
// before m_page, so swapping those two members would read a moved-from Hooks.
TourController::TourController(MailStore &store, Hooks hooks, QObject *parent)
    : QObject(parent), m_store(store), m_hooks(std::move(hooks)),
      m_page(pageFor(m_hooks.startPage).value_or(Welcome)), m_keyEntry(new KeyEntry(store, this))
{
    connect(&AICLIStatus::shared(), &AICLIStatus::checkedChanged, this, &TourController::stateChanged);
    connect(&AICLIStatus::shared(), &AICLIStatus::installedChanged, this, &TourController::stateChanged);
    // Only settings and account changes can alter what the pages show; other store properties emit
    // nothing here.
    connect(&m_store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings || property == MailStore::Property::accounts)
            emit stateChanged();
    });
}

std::optional<TourController::Page> TourController::pageFor(std::int64_t number)
{
    // For example, 9 gives Done, while 10 and -1 give nullopt.
    if (number < 0 || number >= pageCount)
        return std::nullopt;
    return Page(number);
}

// The Welcome page gets the full height, and every other page loses the top band. At height 700,
// Accounts gets 700 − 48 − 104 = 548 and Features gets 652; a tour shorter than its bands gets 0.
double TourController::roomHeight(int page, double height)
{
    if (page == Welcome)
        return height;
    // The features grid runs under the buttons to the window's bottom edge.
    const double below = page == Features ? 0 : footBand;
    return std::max(height - topBand - below, 0.0);
}

QString TourController::forwardTitle() const
{
    switch (m_page) {
    case Done:
        return u"Start Using Wrenfield"_qs;
    case Notifications:
        return u"Allow Notifications"_qs;
    default:
        return u"Continue"_qs;
    }
}

bool TourController::needsFirstAccount() const
{
    const QList<Account> &accounts = m_store.accounts();
    // all_of is true on an empty list, so having no accounts at all also needs a first account,
    // just like having only demo accounts.
    return std::all_of(accounts.begin(), accounts.end(), [](const Account &a) { return a.isDemo; });
}

bool TourController::forwardEnabled() const
{
    // Forward is blocked only on the Accounts page of a first run that has no real account yet; a
    // leavable tour can always go on.
    return m_page != Accounts || !needsFirstAccount() || leavable();
}

QString TourController::linkTitle() const
{
    if (m_page == AI && m_store.settings().aiProvider != AIProvider::off)
        return u"Turn Off AI"_qs;
    if (m_page == Notifications)
        return u"Not Now"_qs;
    return {};
}

QColor TourController::accent() const
{
    const AppSettings &s = m_store.settings();
    const std::uint32_t hex = s.customColours ? s.accentHex : systemBlue;
    // Unpacks 0xRRGGBB into its channels; systemBlue 0x007AFF gives (0, 122, 255).
    return QColor((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

int TourController::appearance() const
{
    return int(m_store.settings().appearance);
}

int TourController::layout() const
{
    return int(m_store.settings().layout);
}

bool TourController::smartInbox() const
{
    return m_store.settings().smartInbox;
}

int TourController::shortcutScheme() const
{
    return int(m_store.settings().shortcutScheme);
}

QVariantList TourController::providers()
{
    // The order of this list is the order the accounts page shows; each kind goes out as its raw
    // value, which addAccount turns back into a kind.
    static const QList<ProviderKind> offered{ProviderKind::gmail,    ProviderKind::outlook, ProviderKind::icloud,
                                             ProviderKind::yahoo,    ProviderKind::fastmail, ProviderKind::zoho,
                                             ProviderKind::aol,      ProviderKind::imap};
    QVariantList rows;
    for (const ProviderKind kind : offered)
        rows.append(QVariantMap{{u"kind"_qs, rawValue(kind)}, {u"title"_qs, title(kind)}});
    return rows;
}

QVariantList TourController::realAccounts() const
{
    QVariantList rows;
    for (const Account &account : m_store.accounts()) {
        if (account.isDemo)
            continue;
        rows.append(QVariantMap{{u"id"_qs, account.id},
                                {u"email"_qs, account.email},
                                {u"senderName"_qs, account.senderName},
                                {u"provider"_qs, rawValue(account.provider)},
                                {u"providerTitle"_qs, title(account.provider)}});
    }
    return rows;
}

QList<TourController::AIRow> TourController::aiRows(bool searched, const QList<AIProvider> &found, bool onDeviceUsable)
{
    // The on-device row always comes first, and only this row can be unavailable; the agent rows
    // keep the default available = true.
    QList<AIRow> rows{{AIProvider::apple,
                       onDeviceUsable ? u"Runs on this computer, free and private"_qs
                                      : u"Not available on this computer yet"_qs,
                       onDeviceUsable}};
    const QList<AIRow> agents{{AIProvider::claudeCode, u"Through your Claude plan"_qs},
                              {AIProvider::codex, u"Through your ChatGPT plan"_qs},
                              {AIProvider::opencode, u"Through the models you've set up in it"_qs},
                              {AIProvider::antigravity, u"Through your Google account"_qs}};
    for (const AIRow &agent : agents) {
        // Before the search finishes, all four agents are listed. Afterwards only the ones found
        // remain; with found = {codex} the rows are apple, codex, ollama.
        if (!searched || found.contains(agent.provider))
            rows.append(agent);
    }
    rows.append({AIProvider::ollama, u"A model you run on this computer"_qs});
    return rows;
}

QString TourController::AIRow::trailing(AIProvider inUse) const
{
    // An unavailable row never shows "using", even when it is the provider in settings.
    if (!available)
        return u"unavailable"_qs;
    return provider == inUse ? u"using"_qs : u"use"_qs;
}

QVariantList TourController::aiRowsNow() const
{
    const AICLIStatus &status = AICLIStatus::shared();
    QVariantList rows;
    // The on-device row counts as usable when appleAvailability() gives a false result; the agent
    // list comes from the keys of the installed map.
    for (const AIRow &row : aiRows(status.checked(), status.installed().keys(), !AIService::appleAvailability())) {
        rows.append(QVariantMap{{u"provider"_qs, rawValue(row.provider)},
                                {u"title"_qs, title(row.provider)},
                                {u"detail"_qs, row.detail},
                                {u"trailing"_qs, row.trailing(m_store.settings().aiProvider)}});
    }
    return rows;
}

bool TourController::keyInUse() const
{
    const AIProvider provider = m_store.settings().aiProvider;
    // custom counts as a keyed provider alongside every provider in the API list.
    return provider == AIProvider::custom || AIProviders::apiProviders().contains(provider);
}

QString TourController::keyDetail() const
{
    return keyInUse() ? title(m_store.settings().aiProvider) + u", with your key"_qs
                      : u"OpenAI, Claude, Gemini or Grok"_qs;
}

void TourController::searchAgents()
{
    // Refreshes only until the first check has finished, so coming back to the AI page does not
    // search again; results reach QML through the checkedChanged and installedChanged connections
    // made in the constructor.
    if (!AICLIStatus::shared().checked())
        AICLIStatus::shared().refresh();
}

QSizeF TourController::choiceCard(int page, double width, double height)
{
    // The span never drops below 320, and compactness is judged on the height passed in. Example
    // at 600 × 500 (not compact): span 520, so a Look card is min(164, 156) = 156 wide with a
    // picture of round(99.84) = 100, and a Layout card is 119.5 wide with a picture of 84.
    const double span = std::max(width - 80, 320.0);
    const bool small = compact(height);
    switch (page) {
    case Look: {
        const double w = std::min((span - 28) / 3, small ? 132.0 : 156.0);
        return {w, std::round(w * 0.64)};
    }
    case Layout: {
        const double w = std::min((span - 42) / 4, 150.0);
        return {w, std::round(w * 0.7)};
    }
    case Inbox:
        // Inbox and Shortcuts both show two cards across, at most 224 wide each, with fixed
        // picture heights.
        return {std::min((span - 14) * 0.5, 224.0), small ? 100.0 : 112.0};
    case Shortcuts:
        return {std::min((span - 14) * 0.5, 224.0), small ? 108.0 : 122.0};
    default:
        return {};
    }
}

QVariantList TourController::keyCaps(int scheme)
{
    // The menus' own shortcuts for the four commands, and the message list's single keys.
    static const QStringList app{u"\u2318R"_qs, u"\u2303\u2318A"_qs, u"\u2318N"_qs, u"\u2318K"_qs};
    static const QStringList single{u"R"_qs, u"E"_qs, u"C"_qs, u"/"_qs};
    QVariantList caps;
    for (const QString &glyphs : scheme == int(ShortcutScheme::gmail) ? single : app) {
        const QString keys = CommandKeys::sequence(glyphs).toString(QKeySequence::NativeText);
        // A one-glyph key is used as it stands. A menu shortcut is passed through
        // CommandKeys::sequence, written in the platform's native text, and split at '+' into one
        // cap per key.
        caps.append(glyphs.size() == 1 ? QStringList{glyphs} : keys.split(u'+'));
    }
    return caps;
}

QVariantList TourController::summary() const
{
    const AppSettings &s = m_store.settings();
    static const QStringList appearances{u"Light"_qs, u"Dark"_qs, u"Auto"_qs};
    static const QStringList layouts{u"Columns"_qs, u"Wide List"_qs, u"Compact"_qs, u"Focus"_qs};
    const auto chip = [](const QString &symbol, const QString &text) {
        return QVariantMap{{u"symbol"_qs, symbol}, {u"text"_qs, text}};
    };
    // QStringList::value returns an empty string for an index out of range, so an unknown
    // appearance or layout shows a blank chip and does not fail. For the AI chip, off wins over a
    // choice that cannot run here.
    return {
        chip(u"circle.lefthalf.filled"_qs, appearances.value(int(s.appearance))),
        chip(u"rectangle.split.3x1"_qs, layouts.value(int(s.layout))),
        chip(u"tray.2"_qs, s.smartInbox ? u"Inbox tabs"_qs : u"One inbox"_qs),
        chip(u"sparkles"_qs, s.aiProvider == AIProvider::off       ? u"No AI"_qs
                             : AIService::choiceUnavailable(s) ? u"No AI chosen"_qs
                                                               : title(s.aiProvider)),
        chip(u"keyboard"_qs, s.shortcutScheme == ShortcutScheme::gmail ? u"Single-key shortcuts"_qs : u"Ctrl shortcuts"_qs),
    };
}

void TourController::moveTo(Page target)
{
    // Moving to the current page emits nothing and leaves the key form as it is.
    if (target == m_page)
        return;
    // The direction is taken before m_page changes; pages forward means the new page number is
    // higher.
    m_forward = m_page < target;
    m_page = target;
    // The key form belongs to the AI page.
    m_keyEntry->cancel();
    emit pageChanged();
    emit stateChanged();
}

void TourController::go(int target)
{
    if (const std::optional<Page> page = pageFor(target))
        moveTo(*page);
}

void TourController::onward()
{
    if (!forwardEnabled())
        return;
    // Finishing writes finishedOnboarding before calling leave. leave does nothing when no leave
    // hook was given.
    if (m_page == Done) {
        m_store.changeSettings([](AppSettings &s) { s.finishedOnboarding = true; });
        leave();
        return;
    }
    // The notification request happens as the tour moves on from Notifications, and only if the
    // hook is set; the "Not Now" link skips it.
    if (m_page == Notifications && m_hooks.requestNotifications)
        m_hooks.requestNotifications();
    // Never runs on Done, so m_page + 1 stays within the pages.
    go(m_page + 1);
}

void TourController::leave()
{
    if (m_hooks.leave)
        m_hooks.leave();
}

void TourController::back()
{
    // The guard keeps Welcome from asking for page -1; go would reject that number anyway.
    if (m_page != Welcome)
        go(m_page - 1);
}

void TourController::followLink()
{
    if (m_page == AI && m_store.settings().aiProvider != AIProvider::off) {
        // Turning AI off also jumps past the AI page to Shortcuts, its next page.
        m_store.changeSettings([](AppSettings &s) { s.aiProvider = AIProvider::off; });
        go(Shortcuts);
    } else if (m_page == Notifications) {
        // "Not Now" goes on to Features without asking for notifications.
        go(Features);
    }
}

void TourController::openOnStartPage()
{
    // Sets the page directly instead of through moveTo, so m_forward keeps its value and the key
    // form is not cancelled. A start page that is no page, or is the page already shown, emits
    // nothing.
    const auto apply = [this] {
        if (const std::optional<Page> page = pageFor(m_hooks.startPage); page && *page != m_page) {
            m_page = *page;
            emit pageChanged();
            emit stateChanged();
        }
    };
    // With this object as the timer's context, a delayed apply is dropped if the controller is
    // destroyed first.
    if (m_hooks.startWait.count() > 0)
        QTimer::singleShot(m_hooks.startWait, this, apply);
    else
        apply();
}

void TourController::addAccount(const QString &provider)
{
    if (m_hooks.addAccount)
        m_hooks.addAccount(enumFromRawValue<ProviderKind>(provider));
}

void TourController::chooseAppearance(int mode)
{
    // Numbers outside the enum are ignored, and the same holds for the layout, scheme and provider
    // choices below.
    if (const std::optional<AppearanceMode> value = enumFromNumber<AppearanceMode>(mode))
        m_store.changeSettings([value](AppSettings &s) { s.appearance = *value; });
}

void TourController::chooseAccent(quint32 hex)
{
    // Two writes: the colour, then whether it differs from the system's blue.
    m_store.changeSettings([hex](AppSettings &s) { s.accentHex = hex; });
    // For example, choosing 0x007AFF stores it and sets customColours to false, so accent() keeps
    // following systemBlue.
    m_store.changeSettings([hex](AppSettings &s) { s.customColours = hex != systemBlue; });
}

void TourController::chooseLayout(int layout)
{
    if (const std::optional<MailLayout> value = enumFromNumber<MailLayout>(layout))
        m_store.windowColumns().applyLayout(*value);
}

void TourController::chooseSmartInbox(bool on)
{
    m_store.changeSettings([on](AppSettings &s) { s.smartInbox = on; });
}

void TourController::chooseShortcutScheme(int scheme)
{
    if (const std::optional<ShortcutScheme> value = enumFromNumber<ShortcutScheme>(scheme))
        m_store.changeSettings([value](AppSettings &s) { s.shortcutScheme = *value; });
}

void TourController::useProvider(const QString &provider)
{
    if (const std::optional<AIProvider> value = enumFromRawValue<AIProvider>(provider))
        m_store.changeSettings([value](AppSettings &s) { s.aiProvider = *value; });
}
