/*
 * Drives the assistant panel. Three tabs share one input field, and ask sends the trimmed text to
 * the assistant, grammar or reply service according to the tab. Each request runs as its own
 * coroutine that holds guarded pointers to the panel and the store; it puts its result into the
 * turns list, grammarOut or replyGuidance, and setWorking announces the change through
 * resultsChanged. Store changes are passed on as scopeChanged and storeChanged. The scope menu is
 * offered as rows chosen by index, and the services come from AssistantServices so that they can
 * be replaced.
 */
#include "AssistantPanelModel.h"

#include "AIError.h"
#include "AssistantGreeting.h"
#include "MailStore.h"
#include "NothingToUndo.h"
#include "FieldText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The texts of one tab.
struct TabText {
    QString title;
    QString placeholder;
};

// The order must match the Tab enum, because placeholder indexes this array with m_tab.
const std::array<TabText, 3> &tabTexts()
{
    static const std::array<TabText, 3> texts{{
        {u"AI Assistant"_qs, u"Ask about your mail…"_qs},
        {u"Fix Grammar"_qs, u"Text to fix…"_qs},
        {u"Reply"_qs, u"Describe a reply or ask if one is needed…"_qs},
    }};
    return texts;
}

// The error's own sentence when it has one.
QString failureText(std::exception_ptr failure)
{
    // The failure is rethrown so it can be sorted by type. An AIError gives its description,
    // another std::exception gives what() read as UTF-8, and anything else gives a fixed sentence.
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const AIError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"The request failed."_qs;
    }
}

} // namespace

// Uses the real AI service.
AssistantPanelModel::AssistantPanelModel(MailStore &store, QObject *parent)
    : AssistantPanelModel(store, AssistantServices::service(), parent)
{
}

AssistantPanelModel::AssistantPanelModel(MailStore &store, AssistantServices services, QObject *parent)
    : QObject(parent), m_store(store), m_services(std::move(services)), m_turns(store),
      m_providerMenu(store)
{
    // A change to the accounts alters the scope menu and the greeting's name. The focused message
    // and the message list alter the reply tab's lines.
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        using P = MailStore::Property;
        if (property == P::accounts)
            emit scopeChanged();
        if (property == P::accounts || property == P::focusedID || property == P::messages)
            emit storeChanged();
    });
}

void AssistantPanelModel::setTab(int tab)
{
    // Out-of-range values are rejected, so m_tab always indexes tabTexts within bounds.
    if (tab < AssistantTab || tab > ReplyTab || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void AssistantPanelModel::setInput(const QString &input)
{
    if (input == m_input)
        return;
    m_input = input;
    emit inputChanged();
}

void AssistantPanelModel::setAccountID(const std::optional<QString> &accountID)
{
    if (accountID == m_accountID)
        return;
    m_accountID = accountID;
    emit scopeChanged();
}

void AssistantPanelModel::setWorking(bool working)
{
    // Emits even when the flag is unchanged. Callers set grammarOut or replyGuidance just before
    // this call, so the one signal announces those too.
    m_working = working;
    emit resultsChanged();
}

QStringList AssistantPanelModel::tabTitles()
{
    QStringList titles;
    for (const TabText &text : tabTexts())
        titles.append(text.title);
    return titles;
}

QString AssistantPanelModel::placeholder() const
{
    return tabTexts()[m_tab].placeholder;
}

bool AssistantPanelModel::canSend() const
{
    // Spaces and tabs only: a text of line breaks may be sent, and `ask` then drops it.
    return !FieldText::trimmed(m_input).isEmpty();
}

QString AssistantPanelModel::greeting() const
{
    // The store clock gives seconds, which are turned into the local hour. For example, a time of
    // 14:30 local gives 14, and the greeting is "Good afternoon".
    return AssistantGreeting::text(AssistantGreeting::localHour(m_store.clock().now()), m_store.accounts());
}

QVariantList AssistantPanelModel::quickAsks()
{
    // The list is built once, on the first call, and then shared.
    static const QVariantList asks = [] {
        const std::array<std::tuple<QString, QString, QString>, 5> table{{
            {u"What needs a reply?"_qs, u"arrowshape.turn.up.left"_qs, u"#2563EB"_qs},
            {u"Catch me up on today"_qs, u"sun.max"_qs, u"#F59E0B"_qs},
            {u"Any important emails?"_qs, u"exclamationmark.circle"_qs, u"#E5484D"_qs},
            {u"Find emails with attachments from the past 7 days"_qs, u"paperclip"_qs, u"#12A150"_qs},
            {u"Archive the newsletters"_qs, u"archivebox"_qs, u"#8B5CF6"_qs},
        }};
        QVariantList list;
        for (const auto &[text, symbol, color] : table)
            list.append(QVariantMap{{u"text"_qs, text}, {u"symbol"_qs, symbol}, {u"color"_qs, color}});
        return list;
    }();
    return asks;
}

QString AssistantPanelModel::scopeTooltip() const
{
    // An account ID that no longer matches any account also shows "All accounts", even though the
    // scope stays set.
    const Account *account = m_accountID ? m_store.account(*m_accountID) : nullptr;
    return account ? account->name : u"All accounts"_qs;
}

QVariantList AssistantPanelModel::scopeRows() const
{
    // Row 0 is the header and row 1 is "All Accounts"; chooseScope relies on this layout. An
    // account row shows its email as detail only when it differs from the name.
    QVariantList rows{QVariantMap{{u"kind"_qs, u"header"_qs}, {u"title"_qs, u"Look in"_qs}},
                      QVariantMap{{u"kind"_qs, u"action"_qs},
                                  {u"title"_qs, u"All Accounts"_qs},
                                  {u"icon"_qs, u"computer"_qs},
                                  {u"checked"_qs, !m_accountID.has_value()}}};
    for (const Account &account : m_store.accounts()) {
        QVariantMap row{{u"kind"_qs, u"action"_qs},
                        {u"title"_qs, account.name},
                        {u"icon"_qs, u"mail-01"_qs},
                        {u"checked"_qs, m_accountID == account.id}};
        if (account.email != account.name)
            row.insert(u"detail"_qs, account.email);
        rows.append(row);
    }
    return rows;
}

void AssistantPanelModel::chooseScope(int row)
{
    // Row 0 is the header; the accounts follow "All Accounts" in store order.
    if (row == 1)
        setAccountID(std::nullopt);
    else if (row >= 2 && row - 2 < m_store.accounts().size())
        setAccountID(m_store.accounts()[row - 2].id);
}

double AssistantPanelModel::scrollHeight(bool fillsOffered, double content, double offered)
{
    // upper is never under least, so the second clamp always has a valid range. For example, with
    // offered 1000, content 500 and no fill, upper is 380 and the result is 380. With offered 30,
    // upper becomes 60, and a short content also gives 60.
    constexpr double least = 60, most = 380;
    const double upper = std::clamp(offered, least, most);
    return fillsOffered ? upper : std::clamp(content, least, upper);
}

QString AssistantPanelModel::replyingTo() const
{
    const MessageSummary *open = m_store.focused();
    if (!open)
        return {};
    return u"Replying to "_qs + open->from.display() + u": “"_qs + open->subject + u"”"_qs;
}

QString AssistantPanelModel::replyHint() const
{
    return m_store.focused() ? u"Say what to answer in a line, and WrenfieldAI writes the reply for you to check."_qs
                             : u"Open a message to reply to it."_qs;
}

void AssistantPanelModel::ask()
{
    // QString::trimmed strips line breaks too, so input that canSend allowed can still end up
    // empty here and be dropped, and the field keeps it.
    const QString text = m_input.trimmed();
    if (text.isEmpty())
        return;
    // Without a message to answer the instruction stays, under the hint that says to open one.
    const MessageSummary *open = m_store.focused();
    // The reply tab also holds the text while a reply is still running. This return comes before
    // setInput, so nothing is cleared.
    if (m_tab == ReplyTab && (!open || m_working))
        return;
    setInput(QString());
    switch (m_tab) {
    case GrammarTab:
        setWorking(true);
        // Each grammar request takes a new number. runGrammar drops any answer whose number has
        // been overtaken, so only the newest one lands.
        runGrammar(this, &m_store, m_services.grammar, text, ++m_grammarRequest);
        break;
    case ReplyTab: {
        // Earlier guidance is cleared before the new reply request starts.
        m_replyGuidance.clear();
        setWorking(true);
        runReply(this, &m_store, m_services.reply, *open, text);
        break;
    }
    default:
        // The assistant tab does not touch the panel's working flag; each turn carries its own.
        askAssistant(text);
        break;
    }
}

void AssistantPanelModel::askAssistant(const QString &text)
{
    std::optional<AssistantTurn> previous;
    const QList<AssistantTurn> &turns = m_turns.turns();
    // The newest turn that has finished with a reply becomes the context. Turns that are still
    // working, failed or came back empty are skipped.
    for (auto turn = turns.crbegin(); turn != turns.crend(); ++turn) {
        if (!turn->working && !turn->reply.isEmpty()) {
            previous = *turn;
            break;
        }
    }
    AssistantTurn turn;
    turn.request = text;
    // The turn is appended as working before the request starts; the coroutine later replaces it
    // with its finished copy.
    m_turns.append(turn);
    std::optional<MessageSummary> open;
    // The focused message is copied, because the request outlives this call.
    if (const MessageSummary *focused = m_store.focused())
        open = *focused;
    runAssistant(this, &m_store, m_services.assistant, std::move(turn), m_accountID, std::move(previous),
                 std::move(open));
}

QCoro::Task<void> AssistantPanelModel::runAssistant(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                                    AssistantServices::Assistant assistant, AssistantTurn turn,
                                                    std::optional<QString> accountID,
                                                    std::optional<AssistantTurn> previous,
                                                    std::optional<MessageSummary> open)
{
    std::optional<QString> previousQuestion;
    QStringList previousSources;
    if (previous) {
        // The search the earlier turn ran is preferred over its typed request.
        previousQuestion = previous->searchQuery ? previous->searchQuery : previous->request;
        previousSources = previous->found;
    }
    std::exception_ptr failure;
    AIService::AssistantAnswer answer;
    try {
        answer = co_await assistant(turn.request, *store, accountID, previousQuestion, previousSources, open);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only a vanished store stops here. A result that arrives after the panel has gone is still
    // logged, and is simply not shown.
    if (!store)
        co_return;
    turn.working = false;
    if (failure) {
        turn.error = failureText(failure);
    } else {
        turn.steps = answer.steps;
        turn.reply = answer.reply;
        turn.draft = answer.draft;
        turn.found = answer.foundIDs;
        turn.searchQuery = answer.searchQuery;
        turn.foundReasons = answer.foundReasons;
        store->activityLog().log(ActivityItem::Kind::ai, u"WrenfieldAI: "_qs + turn.request, answer.reply);
    }
    if (self)
        self->m_turns.replace(turn);
}

QCoro::Task<void> AssistantPanelModel::runGrammar(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                                  AssistantServices::Grammar grammar, QString text, int request)
{
    QString result;
    try {
        // A failure becomes the output itself and is shown in the same place as a fixed text.
        result = co_await grammar(text, *store);
    } catch (...) {
        result = failureText(std::current_exception());
    }
    // An older request that finishes late neither writes its text nor clears working for the newer
    // one.
    if (!self || request != self->m_grammarRequest)
        co_return;
    self->m_grammarOut = result;
    self->setWorking(false);
}

QCoro::Task<void> AssistantPanelModel::runReply(QPointer<AssistantPanelModel> self, QPointer<MailStore> store,
                                                AssistantServices::Reply reply, MessageSummary message, QString text)
{
    AIService::ReplyAssistance result;
    std::optional<QString> failure;
    try {
        result = co_await reply(message, text, *store);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // The composer needs only the store, so it opens even after the panel has gone.
    if (!failure && store && result.kind == AIService::ReplyAssistance::Kind::reply) {
        // The panel goes first, so the composer opens over the window rather than under the panel.
        store->windowState().setShowAssistant(false);
        store->compose(ComposeRequest::Kind::reply, message.id, QString(), QString(), result.text);
    }
    if (!self)
        co_return;
    // A failure or an answer-kind result becomes the reply tab's guidance. A reply that opened the
    // composer leaves the guidance empty.
    if (failure)
        self->m_replyGuidance = *failure;
    else if (result.kind == AIService::ReplyAssistance::Kind::answer)
        self->m_replyGuidance = result.text;
    self->setWorking(false);
}

void AssistantPanelModel::quickAsk(const QString &text)
{
    // This goes through ask, so on the reply tab without an open message the text stays in the
    // field.
    setInput(text);
    ask();
}

void AssistantPanelModel::clear()
{
    m_turns.clear();
}

void AssistantPanelModel::close()
{
    m_store.windowState().setShowAssistant(false);
}

void AssistantPanelModel::undoStep(const QString &turnID, int step)
{
    const AssistantTurn *turn = m_turns.find(QUuid::fromString(turnID));
    // The step must exist and have an undo. run returning false means there was nothing left to
    // take back.
    if (!turn || step < 0 || step >= turn->steps.size() || !turn->steps[step].undo)
        return;
    if (!turn->steps[step].undo->run(m_store))
        showNothingToUndo(m_store);
}

void AssistantPanelModel::toggleShowAll(const QString &turnID)
{
    m_turns.toggleShowAll(QUuid::fromString(turnID));
}

void AssistantPanelModel::openFound(const QString &messageID)
{
    // The panel closes first, then the message is revealed in the main window.
    m_store.windowState().setShowAssistant(false);
    m_store.navigation().reveal(messageID);
}

void AssistantPanelModel::editDraft(const QString &turnID)
{
    const AssistantTurn *turn = m_turns.find(QUuid::fromString(turnID));
    if (!turn || !turn->draft)
        return;
    // The draft is copied out of the turn, because the turn lives in this panel.
    const AIService::AssistantDraft draft = *turn->draft;
    // Closing may free this panel: nothing of it is read afterwards.
    MailStore &store = m_store;
    store.windowState().setShowAssistant(false);
    store.compose(ComposeRequest::Kind::new_, std::nullopt, draft.to, draft.subject, draft.body);
}

void AssistantPanelModel::copyGrammar() const
{
    // The clipboard may be absent, and then nothing is copied. It is cleared before the text is
    // set.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(m_grammarOut);
    }
}
