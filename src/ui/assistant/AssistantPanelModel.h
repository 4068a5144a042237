#pragma once

#include "AIProviderMenuModel.h"
#include "AssistantServices.h"
#include "AssistantTurns.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;

// One opening of the assistant panel: the tab, the typed text, the conversation, the scope and the
// grammar and reply results, all forgotten when the panel closes. Requests are never cancelled: one
// that ends after the panel went still logs and still opens its composer, and drops the rest.
class AssistantPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(AssistantTurns *turns READ turns CONSTANT)
    Q_PROPERTY(QString grammarOut READ grammarOut NOTIFY resultsChanged)
    Q_PROPERTY(QString replyGuidance READ replyGuidance NOTIFY resultsChanged)
    Q_PROPERTY(bool working READ working NOTIFY resultsChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY tabChanged)
    // The send button's circle shows the typed colour for any text, spaces included; the button itself
    // needs something besides spaces and tabs.
    Q_PROPERTY(bool hasInput READ hasInput NOTIFY inputChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY inputChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY storeChanged)
    // [{ text, symbol, color }]
    Q_PROPERTY(QVariantList quickAsks READ quickAsks CONSTANT)
    Q_PROPERTY(QString scopeTooltip READ scopeTooltip NOTIFY scopeChanged)
    // The scope menu's rows as the kit's drop-down takes them, less the actions: choose by index.
    Q_PROPERTY(QVariantList scopeRows READ scopeRows NOTIFY scopeChanged)
    // The reply tab's lines about the open message; `replyingTo` is empty without one.
    Q_PROPERTY(QString replyingTo READ replyingTo NOTIFY storeChanged)
    Q_PROPERTY(QString replyHint READ replyHint NOTIFY storeChanged)
    Q_PROPERTY(AIProviderMenuModel *providerMenu READ providerMenu CONSTANT)

public:
    enum Tab { AssistantTab, GrammarTab, ReplyTab };
    Q_ENUM(Tab)

    explicit AssistantPanelModel(MailStore &store, QObject *parent = nullptr);
    AssistantPanelModel(MailStore &store, AssistantServices services, QObject *parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    const QString &input() const { return m_input; }
    void setInput(const QString &input);
    AssistantTurns *turns() { return &m_turns; }
    const std::optional<QString> &accountID() const { return m_accountID; }
    void setAccountID(const std::optional<QString> &accountID);
    const QString &grammarOut() const { return m_grammarOut; }
    const QString &replyGuidance() const { return m_replyGuidance; }
    bool working() const { return m_working; }

    static QStringList tabTitles();
    QString placeholder() const;
    bool hasInput() const { return !m_input.isEmpty(); }
    bool canSend() const;
    QString greeting() const;
    static QVariantList quickAsks();
    QString scopeTooltip() const;
    QVariantList scopeRows() const;
    QString replyingTo() const;
    QString replyHint() const;
    AIProviderMenuModel *providerMenu() { return &m_providerMenu; }

    // The card's scroll area: on the assistant tab as tall as `offered`, on the others as its content;
    // never under 60 nor over 380, and within what is offered unless that is under 60.
    Q_INVOKABLE static double scrollHeight(bool fillsOffered, double content, double offered);

    // Sends `input` by tab; blank input changes nothing.
    Q_INVOKABLE void ask();
    // A quick ask: as if its text had been typed and sent.
    Q_INVOKABLE void quickAsk(const QString &text);
    // Forgets the conversation; answers still on their way are logged and shown nowhere.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void close();
    // Row `row` of `scopeRows` was chosen.
    Q_INVOKABLE void chooseScope(int row);
    // A step's Undo takes back that step's own change; "Nothing to undo" once it has been taken back.
    Q_INVOKABLE void undoStep(const QString &turnID, int step);
    Q_INVOKABLE void toggleShowAll(const QString &turnID);
    // A found row: the panel closes, then the message shows in the main window.
    Q_INVOKABLE void openFound(const QString &messageID);
    // "Edit and Send": the panel closes, then a new composer opens with the draft.
    Q_INVOKABLE void editDraft(const QString &turnID);
    Q_INVOKABLE void copyGrammar() const;

signals:
    void tabChanged();
    void inputChanged();
    void resultsChanged();
    void scopeChanged();
    void storeChanged();

private:
    void askAssistant(const QString &text);
    void setWorking(bool working);
    static QCoro::Task<void> runAssistant(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                          AssistantServices::Assistant assistant, AssistantTurn turn,
                                          std::optional<QString> accountID, std::optional<AssistantTurn> previous,
                                          std::optional<MessageSummary> open);
    static QCoro::Task<void> runGrammar(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                        AssistantServices::Grammar grammar, QString text, int request);
    static QCoro::Task<void> runReply(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                      AssistantServices::Reply reply, MessageSummary message, QString text);

    MailStore &m_store;
    AssistantServices m_services;
    int m_tab = AssistantTab;
    QString m_input;
    AssistantTurns m_turns;
    AIProviderMenuModel m_providerMenu;
    std::optional<QString> m_accountID;
    QString m_grammarOut;
    // The newest grammar request: an older answer arriving later is dropped.
    int m_grammarRequest = 0;
    QString m_replyGuidance;
    bool m_working = false;
};
