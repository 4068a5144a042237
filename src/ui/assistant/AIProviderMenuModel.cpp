/*
 * Builds the AI provider drop-down: the button's label and the menu's rows, from the settings, the
 * saved API keys, the installed command-line agents and whether the on-device model can run. The
 * static label and rows functions only read what they are given. The instance gathers those inputs
 * from MailStore and the shared keyring and agent status. menuRows caches the rows it hands out,
 * and choose maps an index back onto that cache, so choose only acts on rows that menuRows has
 * produced. Settings changes in the store emit changed; keyring and agent changes emit
 * rowsChanged.
 */
#include "AIProviderMenuModel.h"

#include "AICLIStatus.h"
#include "AIKeyring.h"
#include "AIModelSettings.h"
#include "AIProviders.h"
#include "AIService.h"
#include "MailStore.h"
#include "SettingsOpener.h"
#include "FieldText.h"

#include <QCoro/QCoroTask>

namespace {

// Only header and divider have names of their own; every other kind, which here means action, maps
// to "action".
QString kindName(AIProviderMenuModel::Row::Kind kind)
{
    switch (kind) {
    case AIProviderMenuModel::Row::Kind::header:
        return u"header"_qs;
    case AIProviderMenuModel::Row::Kind::divider:
        return u"divider"_qs;
    default:
        return u"action"_qs;
    }
}

// A task so that menuRows can start the keyring reload without waiting for it; the rows built in
// that same call use whatever the keyring holds at that moment.
QCoro::Task<void> reloadKeys()
{
    co_await AIKeyring::shared().reload();
}

} // namespace

// The checks run in this order, so an on-device choice that cannot run asks for a choice before
// "Off" is considered. A custom provider whose model name is empty falls back to the provider's
// title.
QString AIProviderMenuModel::label(const AppSettings &settings, const std::optional<QString> &onDeviceUnavailable)
{
    if (settings.aiProvider == AIProvider::apple && onDeviceUnavailable)
        return u"Choose an AI"_qs;
    if (settings.aiProvider == AIProvider::off)
        return u"Off"_qs;
    if (settings.aiProvider == AIProvider::custom) {
        const QString name = AIModelSettings::model(settings, AIProvider::custom);
        if (!name.isEmpty())
            return name;
    }
    return title(settings.aiProvider);
}

QList<AIProviderMenuModel::Row> AIProviderMenuModel::rows(const Inputs &inputs)
{
    const AIProvider current = inputs.settings.aiProvider;
    // A provider row is checked when it is the provider in the settings. `setUp` becomes
    // opensSettings, so choosing the row also opens the AI settings.
    const auto item = [current](AIProvider provider, const QString &note, bool setUp) {
        Row row;
        row.title = title(provider);
        row.detail = note;
        row.checked = provider == current;
        row.provider = provider;
        row.opensSettings = setUp;
        return row;
    };
    const auto header = [](const QString &title) {
        Row row;
        row.kind = Row::Kind::header;
        row.title = title;
        return row;
    };
    Row onDevice = item(AIProvider::apple, inputs.onDeviceUnavailable ? u"Not Available"_qs : QString(), false);
    // A choice that cannot run here is not shown as the one in use.
    onDevice.checked = onDevice.checked && !inputs.onDeviceUnavailable;
    // The on-device row comes first and stays unchecked while it is unavailable, so no row may be
    // checked at all.
    QList<Row> rows{onDevice, header(u"Your API Key"_qs)};
    // A provider with no saved key shows "Add API Key". Choosing it switches to that provider and
    // also opens the settings.
    for (AIProvider provider : AIProviders::apiProviders()) {
        const bool hasKey = inputs.savedKeys.contains(provider);
        rows.append(item(provider, hasKey ? QString() : u"Add API Key"_qs, !hasKey));
    }
    // Spaces and tabs only, as the address field keeps them.
    const bool customSetUp = !FieldText::trimmed(inputs.settings.customBaseURL).isEmpty();
    rows.append(item(AIProvider::custom, customSetUp ? QString() : u"Set Up"_qs, !customSetUp));
    rows.append(header(u"On This Computer"_qs));
    // Ollama is always listed. A command-line provider is listed only when it is a key of
    // installedAgents.
    rows.append(item(AIProvider::ollama, {}, false));
    for (AIProvider provider : AIProviders::cliProviders())
        if (inputs.installedAgents.contains(provider))
            rows.append(item(provider, {}, false));
    Row divider;
    divider.kind = Row::Kind::divider;
    rows.append(divider);
    // The off row keeps provider off, so choosing it switches AI off, and it is checked while AI
    // is off. Only its title is replaced.
    Row off = item(AIProvider::off, {}, false);
    off.title = u"Don't Use AI"_qs;
    rows.append(off);
    // This row has no provider, so choose only opens the settings and leaves aiProvider as it is.
    Row settings;
    settings.title = u"AI Settings…"_qs;
    settings.icon = u"settings-01"_qs;
    settings.opensSettings = true;
    rows.append(settings);
    return rows;
}

AIProviderMenuModel::AIProviderMenuModel(MailStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    // Only a settings change can alter the label; other store properties are ignored.
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (property == MailStore::Property::settings)
            emit changed();
    });
    connect(&AIKeyring::shared(), &AIKeyring::savedChanged, this, &AIProviderMenuModel::rowsChanged);
    connect(&AICLIStatus::shared(), &AICLIStatus::installedChanged, this, &AIProviderMenuModel::rowsChanged);
}

QString AIProviderMenuModel::label() const
{
    return label(m_store.settings(), AIService::appleAvailability());
}

AIProviderMenuModel::Inputs AIProviderMenuModel::inputs() const
{
    return {m_store.settings(), AIKeyring::shared().saved(), AICLIStatus::shared().installed(),
            AIService::appleAvailability()};
}

// m_rows is replaced on each call, so the indexes given to choose refer to the newest list handed
// out.
QVariantList AIProviderMenuModel::menuRows()
{
    if (!AIKeyring::shared().loaded())
        reloadKeys();
    m_rows = rows(inputs());
    QVariantList list;
    for (const Row &row : m_rows) {
        // Every row has kind, title and checked; detail and icon are added only when they are
        // non-empty.
        QVariantMap map{{u"kind"_qs, kindName(row.kind)}, {u"title"_qs, row.title}, {u"checked"_qs, row.checked}};
        if (!row.detail.isEmpty())
            map.insert(u"detail"_qs, row.detail);
        if (!row.icon.isEmpty())
            map.insert(u"icon"_qs, row.icon);
        list.append(map);
    }
    return list;
}

void AIProviderMenuModel::choose(int index)
{
    // Out-of-range indexes, headers and the divider are ignored.
    if (index < 0 || index >= m_rows.size() || m_rows[index].kind != Row::Kind::action)
        return;
    const Row row = m_rows[index];
    // A provider row that still needs a key or an address both switches the provider and opens the
    // settings.
    if (row.provider)
        m_store.changeSettings([provider = *row.provider](AppSettings &s) { s.aiProvider = provider; });
    // The settings window shows the requested pane and clears the request.
    if (row.opensSettings) {
        m_store.windowState().setRequestedSettingsPane(u"AI"_qs);
        SettingsOpener::open();
    }
}

void AIProviderMenuModel::refreshAgents()
{
    // Any change in the agents found reaches the menu through installedChanged, which emits
    // rowsChanged.
    AICLIStatus::shared().refresh();
}
