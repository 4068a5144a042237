/*
 * Tests the AI provider menu in three ways: rows() as a pure function of Inputs, label() as a
 * function of settings and on-device availability, and choose() on a live menu over a temporary
 * MailStore. describe() flattens rows into strings, so each case compares a single string list.
 * initTestCase() installs a keychain backend held in memory before any test reads saved keys.
 * choosing() also replaces SettingsOpener with a counter and removes it again at exit.
 */
#include "AIProviderMenuModel.h"
#include "AIService.h"
#include "Keychain.h"
#include "MailStore.h"
#include "MemoryKeychainBackend.h"
#include "SettingsOpener.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using Row = AIProviderMenuModel::Row;
using Inputs = AIProviderMenuModel::Inputs;

// The AI switch in the assistant's header: its button text and rows as a function of the settings, the
// saved keys, the agents found and the on-device model, and what choosing a row changes in the store.
class tst_AIProviderMenuModel : public QObject {
    Q_OBJECT

    // "title|detail|ticked|opens settings" per row; headers and the divider as "[title]" and "---".
    static QStringList describe(const QList<Row> &rows)
    {
        // A plain row with no detail, no tick and no settings reads "title|||": empty fields keep
        // their "|" so that columns line up.
        QStringList lines;
        for (const Row &row : rows) {
            if (row.kind == Row::Kind::header)
                lines.append(u"["_qs + row.title + u"]"_qs);
            else if (row.kind == Row::Kind::divider)
                lines.append(u"---"_qs);
            else
                lines.append(row.title + u"|"_qs + row.detail + (row.checked ? u"|ticked"_qs : u"|"_qs)
                             + (row.opensSettings ? u"|settings"_qs : u"|"_qs));
        }
        return lines;
    }

private slots:
    // The menu reads which keys are saved: from a keychain of the test's own, never the user's.
    void initTestCase() { Keychain::setBackend(std::make_shared<MemoryKeychainBackend>()); }

    void rows_data()
    {
        // The provider is an int column and is cast back to AIProvider in the test.
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("customBase");
        // The providers with a saved key.
        QTest::addColumn<QList<int>>("keys");
        // The agents reported as installed.
        QTest::addColumn<QList<int>>("agents");
        // False sets an unavailability reason for the on-device model.
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<QStringList>("rows");
        // Every menu ends with the divider, the off row and the settings row; the off row is
        // ticked only when off is chosen, as in the "off ticked" row.
        const QStringList tail{u"---"_qs, u"Don't Use AI|||"_qs, u"AI Settings…|||settings"_qs};
        // Providers without a key say "Add API Key" and open settings, and the custom row says
        // "Set Up". The chosen provider is ticked even without a key, the on-device row reads "Not
        // Available", and no agent rows appear.
        QTest::newRow("nothing set up")
            << int(AIProvider::gemini) << QString() << QList<int>() << QList<int>() << false
            << QStringList{u"Apple Intelligence|Not Available||"_qs, u"[Your API Key]"_qs,
                           u"OpenAI|Add API Key||settings"_qs, u"Claude|Add API Key||settings"_qs,
                           u"Gemini|Add API Key|ticked|settings"_qs, u"Grok|Add API Key||settings"_qs,
                           u"Custom AI|Set Up||settings"_qs, u"[On This Computer]"_qs, u"Ollama|||"_qs}
                   + tail;
        // An address of only whitespace still counts as unset, so the custom row keeps "Set Up".
        // Providers with keys lose their detail and their settings flag, installed agents follow
        // the local model row, and the chosen agent is ticked.
        QTest::newRow("keys, an address of spaces, two agents")
            << int(AIProvider::codex) << u" \t "_qs << QList<int>{int(AIProvider::openAI), int(AIProvider::grok)}
            << QList<int>{int(AIProvider::codex), int(AIProvider::antigravity)} << true
            << QStringList{u"Apple Intelligence|||"_qs, u"[Your API Key]"_qs, u"OpenAI|||"_qs,
                           u"Claude|Add API Key||settings"_qs, u"Gemini|Add API Key||settings"_qs, u"Grok|||"_qs,
                           u"Custom AI|Set Up||settings"_qs, u"[On This Computer]"_qs, u"Ollama|||"_qs,
                           u"Codex||ticked|"_qs, u"Antigravity|||"_qs}
                   + tail;
        // The chosen agent isn't installed, so it gets no row and nothing is ticked. A non-blank
        // custom address clears "Set Up" from the custom row.
        QTest::newRow("uninstalled agent ticks nothing")
            << int(AIProvider::opencode) << u"http://127.0.0.1:8080"_qs << QList<int>() << QList<int>() << true
            << QStringList{u"Apple Intelligence|||"_qs, u"[Your API Key]"_qs, u"OpenAI|Add API Key||settings"_qs,
                           u"Claude|Add API Key||settings"_qs, u"Gemini|Add API Key||settings"_qs,
                           u"Grok|Add API Key||settings"_qs, u"Custom AI|||"_qs, u"[On This Computer]"_qs,
                           u"Ollama|||"_qs}
                   + tail;
        // The rows between the on-device model and the divider with no key, address or agent.
        const QStringList nothingElse{u"[Your API Key]"_qs, u"OpenAI|Add API Key||settings"_qs,
                                      u"Claude|Add API Key||settings"_qs, u"Gemini|Add API Key||settings"_qs,
                                      u"Grok|Add API Key||settings"_qs, u"Custom AI|Set Up||settings"_qs,
                                      u"[On This Computer]"_qs, u"Ollama|||"_qs};
        QTest::newRow("off ticked") << int(AIProvider::off) << QString() << QList<int>() << QList<int>() << true
                                    << QStringList{u"Apple Intelligence|||"_qs} + nothingElse
                                           + QStringList{u"---"_qs, u"Don't Use AI||ticked|"_qs,
                                                         u"AI Settings…|||settings"_qs};
        // The on-device model is chosen but unavailable, so it shows "Not Available" without a
        // tick.
        QTest::newRow("on-device model chosen but missing: no tick")
            << int(AIProvider::apple) << QString() << QList<int>() << QList<int>() << false
            << QStringList{u"Apple Intelligence|Not Available||"_qs} + nothingElse + tail;
        // The on-device model is chosen and available, so it is ticked with an empty detail.
        QTest::newRow("on-device model chosen and here")
            << int(AIProvider::apple) << QString() << QList<int>() << QList<int>() << true
            << QStringList{u"Apple Intelligence||ticked|"_qs} + nothingElse + tail;
    }
    void rows()
    {
        QFETCH(int, provider);
        QFETCH(QString, customBase);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, agents);
        QFETCH(bool, onDevice);
        QFETCH(QStringList, rows);
        Inputs inputs;
        // Only the provider and the custom address are set; every other setting keeps its default.
        inputs.settings.aiProvider = AIProvider(provider);
        inputs.settings.customBaseURL = customBase;
        for (int key : keys)
            inputs.savedKeys.insert(AIProvider(key));
        for (int agent : agents)
            inputs.installedAgents.insert(AIProvider(agent), u"/usr/bin/agent"_qs);
        if (!onDevice)
            inputs.onDeviceUnavailable = u"Not on this computer."_qs;
        QCOMPARE(describe(AIProviderMenuModel::rows(inputs)), rows);
    }

    // A custom model name is trimmed, and a blank one falls back to "Custom AI". An uninstalled
    // agent is still named, and a missing on-device model reads "Choose an AI".
    void label_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("customModel");
        QTest::addColumn<QString>("label");
        QTest::newRow("gemini") << int(AIProvider::gemini) << QString() << u"Gemini"_qs;
        QTest::newRow("off") << int(AIProvider::off) << QString() << u"Off"_qs;
        QTest::newRow("custom with a model") << int(AIProvider::custom) << u" llama3 "_qs << u"llama3"_qs;
        QTest::newRow("custom, model of spaces") << int(AIProvider::custom) << u"  "_qs << u"Custom AI"_qs;
        QTest::newRow("uninstalled agent still named") << int(AIProvider::opencode) << QString() << u"OpenCode"_qs;
        QTest::newRow("on-device model here") << int(AIProvider::apple) << QString() << u"Apple Intelligence"_qs;
        // "none" is a marker read by label() for the on-device rows, not a model name.
        QTest::newRow("on-device model missing") << int(AIProvider::apple) << u"none"_qs << u"Choose an AI"_qs;
    }
    void label()
    {
        QFETCH(int, provider);
        QFETCH(QString, customModel);
        QFETCH(QString, label);
        AppSettings settings;
        settings.aiProvider = AIProvider(provider);
        // For the on-device model the column says whether it is missing.
        const bool missing = settings.aiProvider == AIProvider::apple && customModel == u"none";
        // For the on-device rows the marker never reaches settings.
        if (settings.aiProvider != AIProvider::apple)
            settings.customModel = customModel;
        // The reason's wording doesn't matter; only its presence does.
        QCOMPARE(AIProviderMenuModel::label(settings, missing ? std::optional(u"Not here."_qs) : std::nullopt), label);
    }

    // Choosing sets the provider even when it is not ready; a provider that still needs set-up and
    // "AI Settings…" ask for the AI pane and open the settings window, the others do neither.
    void choosing_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("settings");
        QTest::newRow("Gemini without a key") << u"Gemini"_qs << int(AIProvider::gemini) << true;
        QTest::newRow("Apple, not available") << u"Apple Intelligence"_qs << int(AIProvider::apple) << false;
        QTest::newRow("Ollama") << u"Ollama"_qs << int(AIProvider::ollama) << false;
        QTest::newRow("off") << u"Don't Use AI"_qs << int(AIProvider::off) << false;
        // Choosing "AI Settings…" leaves the provider at openAI, the value choosing() starts from.
        QTest::newRow("AI Settings…") << u"AI Settings…"_qs << int(AIProvider::openAI) << true;
    }
    void choosing()
    {
        QFETCH(QString, title);
        QFETCH(int, provider);
        QFETCH(bool, settings);
        QTemporaryDir dir;
        // A random subdirectory keeps each run's store apart from any other in the same temporary
        // directory.
        MailStore store(dir.path() + u"/root-"_qs + QString::number(QRandomGenerator::global()->generate()));
        // The starting provider is one that no other row expects, so a change of provider is
        // always visible, except for "AI Settings…".
        store.changeSettings([](AppSettings &s) {
            s.aiProvider = AIProvider::openAI;
            s.customBaseURL.clear();
        });
        int opened = 0;
        // The opener counts calls; the scope guard clears it on every exit so no later test calls
        // a lambda that refers to this stack frame's counter.
        SettingsOpener::setOpener([&opened] { ++opened; });
        const auto noOpener = qScopeGuard([] { SettingsOpener::setOpener({}); });
        AIProviderMenuModel menu(store);
        // changed is expected only when the chosen row changes the provider.
        QSignalSpy label(&menu, &AIProviderMenuModel::changed);
        const QVariantList rows = menu.menuRows();
        int index = -1;
        // Keeps the last row whose title matches; the QVERIFY below fails the row if none matches.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toMap()[u"title"_qs] == title)
                index = i;
        QVERIFY(index >= 0);
        menu.choose(index);
        QCOMPARE(store.settings().aiProvider, AIProvider(provider));
        // The AI pane is requested only for the rows that open settings.
        QCOMPARE(store.windowState().requestedSettingsPane(), settings ? std::optional(u"AI"_qs) : std::nullopt);
        QCOMPARE(opened, settings ? 1 : 0);
        // QTRY allows changed to arrive later through the event loop; the spy stays empty only
        // when the provider is still openAI.
        QTRY_COMPARE(label.isEmpty(), AIProvider(provider) == AIProvider::openAI);
        // The live label must agree with the static label computed from the store and the current
        // on-device availability.
        QCOMPARE(menu.label(), AIProviderMenuModel::label(store.settings(), AIService::appleAvailability()));
    }
};

// QTEST_MAIN sets up the application object that the store and the menu run in.
QTEST_MAIN(tst_AIProviderMenuModel)
#include "tst_AIProviderMenuModel.moc"
