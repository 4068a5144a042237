#pragma once

#include "AIPaneServices.h"
#include "AIProvider.h"
#include "SettingsPaneController.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <stop_token>

// The AI pane's rules: the provider picker, the key saved 0.7 s after the last keystroke (and only for
// the provider whose key the field was loaded with), the model list fetched from the service and the
// model it replaces, the agent's status, the test request and the footer. The provider task and the key
// task restart when their input changes and stop with the pane; a result that arrives after its provider
// was left, or after the pane went, lands nowhere.
class AIPaneController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    // The selected provider's raw value ("openAI").
    Q_PROPERTY(QString provider READ provider NOTIFY changed)
    // What the picker shows as chosen: the provider, or "" (its title asks for a choice) while the
    // chosen one cannot run on this computer.
    Q_PROPERTY(QString pickerSelection READ pickerSelection NOTIFY changed)
    // Raw values, one list per group of the picker.
    Q_PROPERTY(QVariantList providerGroups READ providerGroups CONSTANT)
    // "apple", "hosted", "ollama", "agent" or "off".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QString keyDetail READ keyDetail NOTIFY stateChanged)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    // "Get a … key"; empty where the provider has no key page.
    Q_PROPERTY(QString keyLink READ keyLink NOTIFY changed)
    Q_PROPERTY(QString customBaseURL READ customBaseURL WRITE setCustomBaseURL NOTIFY changed)
    Q_PROPERTY(QString ollamaURL READ ollamaURL WRITE setOllamaURL NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY changed)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY stateChanged)
    // [{title, model, checked} or {kind: "divider"}]: the model menu's rows.
    Q_PROPERTY(QVariantList menuRows READ menuRows NOTIFY stateChanged)
    Q_PROPERTY(QString modelsNote READ modelsNote NOTIFY stateChanged)
    Q_PROPERTY(QString testResult READ testResult NOTIFY stateChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY stateChanged)
    // The agent's executable; empty when none was found.
    Q_PROPERTY(QString agentPath READ agentPath NOTIFY changed)
    // "found", "missing" or "looking".
    Q_PROPERTY(QString agentState READ agentState NOTIFY changed)
    Q_PROPERTY(QString agentText READ agentText NOTIFY changed)
    Q_PROPERTY(QString appleNote READ appleNote NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    // The menu lists no more of a service's list than this: some services offer hundreds of models.
    static constexpr int maxMenuModels = 60;
    static constexpr std::chrono::milliseconds keyPause{700};

    explicit AIPaneController(QObject *parent = nullptr);
    ~AIPaneController() override;

    // The pane's own title for a provider in the picker; "Don't use AI" for off, and a request to
    // choose for no provider.
    Q_INVOKABLE static QString providerTitle(const QString &raw);
    // The title of a `SummaryKind` case, by number.
    Q_INVOKABLE static QString summaryKindTitle(int kind);
    Q_INVOKABLE QString providerDetail(const QString &raw) const;
    static QStringList builtInModels(AIProvider provider);
    static QString footer(AIProvider provider, const QString &ollamaURL);

    QString provider() const;
    QString pickerSelection() const;
    static QVariantList providerGroups();
    QString kind() const;
    QString key() const { return m_key; }
    void setKey(const QString &key);
    QString keyDetail() const;
    QString keyPlaceholder() const;
    QString keyLink() const;
    QString customBaseURL() const;
    void setCustomBaseURL(const QString &url);
    QString ollamaURL() const;
    void setOllamaURL(const QString &url);
    QString model() const;
    void setModel(const QString &model);
    QString modelPlaceholder() const;
    QStringList suggestions() const;
    QVariantList menuRows() const;
    QString modelsNote() const { return m_modelsNote; }
    QString testResult() const { return m_testResult; }
    bool testing() const { return m_testing; }
    QString agentPath() const;
    QString agentState() const;
    QString agentText() const;
    QString appleNote() const;
    QString footer() const;

    Q_INVOKABLE void choose(const QString &raw);
    Q_INVOKABLE void openKeyPage() const;
    Q_INVOKABLE void test();

signals:
    void keyChanged();
    void stateChanged();

protected:
    void attached() override;

private:
    AIProvider selected() const;
    // The on-device model is chosen and this computer cannot run it.
    bool choiceMissing() const;
    const AIPaneServices &services() const;
    void followProvider();
    void restartKeyTask();
    void setState(const std::function<void()> &change);

    static QCoro::Task<> providerChanged(QPointer<AIPaneController> self, std::stop_token stop);
    static QCoro::Task<> keyEdited(QPointer<AIPaneController> self, std::stop_token stop);
    static QCoro::Task<> loadModels(QPointer<AIPaneController> self, std::stop_token stop);
    static QCoro::Task<> runTest(QPointer<AIPaneController> self, AIPaneServices services, AppSettings settings,
                                 std::optional<QString> key);

    QString m_key;
    std::optional<AIProvider> m_keyFor;
    QStringList m_models;
    QString m_modelsNote;
    QString m_testResult;
    bool m_testing = false;
    // The keychain's sentence after a refused write, until the next write goes through.
    QString m_keyRefusal;
    bool m_started = false;
    std::optional<AIProvider> m_taskProvider;
    std::stop_source m_providerStop;
    std::stop_source m_keyStop;
};
