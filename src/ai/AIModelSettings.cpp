#include "AIModelSettings.h"

#include "AIProviders.h"
#include "EnumCases.h"
#include "UnicodeText.h"

namespace {

// Both constnesses of the record share the one table.
template <typename Settings>
auto field(Settings &settings, AIProvider provider) -> decltype(&settings.openAIModel)
{
    switch (provider) {
    case AIProvider::openAI:
        return &settings.openAIModel;
    case AIProvider::anthropic:
        return &settings.anthropicModel;
    case AIProvider::gemini:
        return &settings.geminiModel;
    case AIProvider::grok:
        return &settings.grokModel;
    case AIProvider::custom:
        return &settings.customModel;
    case AIProvider::ollama:
        return &settings.ollamaModel;
    default:
        return nullptr;
    }
}

} // namespace

QString AIModelSettings::model(const AppSettings &settings, AIProvider provider)
{
    if (AIProviders::isCommandLine(provider))
        return UnicodeText::trimmed(settings.cliModels.value(rawValue(provider)));
    const QString *name = field(settings, provider);
    return name ? UnicodeText::trimmed(*name) : QString();
}

void AIModelSettings::setModel(AppSettings &settings, const QString &model, AIProvider provider)
{
    const QString trimmed = UnicodeText::trimmed(model);
    if (AIProviders::isCommandLine(provider)) {
        if (trimmed.isEmpty())
            settings.cliModels.remove(rawValue(provider));
        else
            settings.cliModels.insert(rawValue(provider), trimmed);
        return;
    }
    if (QString *name = field(settings, provider))
        *name = trimmed;
}
