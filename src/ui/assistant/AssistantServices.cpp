/*
 * Connects the panel's three service slots to AIService. Each lambda takes its arguments by value
 * and moves them on. The grammar call passes false, and the reply call passes an empty string as
 * its last argument.
 */
#include "AssistantServices.h"

#include "AIPrompts.h"

AssistantServices AssistantServices::service()
{
    AssistantServices services;
    services.assistant = [](QString request, MailStore &store, std::optional<QString> accountID,
                            std::optional<QString> previousQuestion, QStringList previousSources,
                            std::optional<MessageSummary> openMessage) {
        return AIService::assistant(std::move(request), store, std::move(accountID), std::move(previousQuestion),
                                    std::move(previousSources), std::move(openMessage));
    };
    services.grammar = [](QString text, MailStore &store) {
        return AIService::complete(AIPrompts::grammarSystem, std::move(text), store, false);
    };
    services.reply = [](MessageSummary message, QString instruction, MailStore &store) {
        return AIService::assistWithReply(std::move(message), std::move(instruction), store, QString());
    };
    return services;
}
