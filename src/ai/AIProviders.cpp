#include "AIProviders.h"

const QList<AIProvider> &AIProviders::apiProviders()
{
    static const QList<AIProvider> providers{AIProvider::openAI, AIProvider::anthropic, AIProvider::gemini,
                                             AIProvider::grok};
    return providers;
}

const QList<AIProvider> &AIProviders::cliProviders()
{
    static const QList<AIProvider> providers{AIProvider::claudeCode, AIProvider::codex, AIProvider::opencode,
                                             AIProvider::antigravity};
    return providers;
}

bool AIProviders::isCommandLine(AIProvider provider)
{
    return cliProviders().contains(provider);
}

std::optional<QUrl> AIProviders::keyPage(AIProvider provider)
{
    switch (provider) {
    case AIProvider::openAI:
        return QUrl(u"https://platform.openai.com/api-keys"_qs);
    case AIProvider::anthropic:
        return QUrl(u"https://console.anthropic.com/settings/keys"_qs);
    case AIProvider::gemini:
        return QUrl(u"https://aistudio.google.com/apikey"_qs);
    case AIProvider::grok:
        return QUrl(u"https://console.x.ai"_qs);
    default:
        return std::nullopt;
    }
}

std::optional<QString> AIProviders::keyPlaceholder(AIProvider provider)
{
    switch (provider) {
    case AIProvider::openAI:
        return u"sk-proj-…"_qs;
    case AIProvider::anthropic:
        return u"sk-ant-…"_qs;
    case AIProvider::gemini:
        return u"AIza…"_qs;
    case AIProvider::grok:
        return u"xai-…"_qs;
    default:
        return std::nullopt;
    }
}
