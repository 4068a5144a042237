#pragma once

#include "AIService.h"

#include <functional>

// The AI calls the assistant panel makes, taken as functions so that tests answer them in any order.
struct AssistantServices {
    using Assistant = std::function<QCoro::Task<AIService::AssistantAnswer>(
        QString request, MailStore &store, std::optional<QString> accountID, std::optional<QString> previousQuestion,
        QStringList previousSources, std::optional<MessageSummary> openMessage)>;
    // The grammar fix: one plain-text completion of `text` under the grammar system prompt.
    using Grammar = std::function<QCoro::Task<QString>(QString text, MailStore &store)>;
    using Reply = std::function<QCoro::Task<AIService::ReplyAssistance>(MessageSummary message, QString instruction,
                                                                        MailStore &store)>;

    Assistant assistant;
    Grammar grammar;
    Reply reply;

    // The AI service itself.
    static AssistantServices service();
};
