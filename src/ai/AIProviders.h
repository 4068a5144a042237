#pragma once

#include "AIProvider.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The kinds of AI provider: the hosted services that take an API key of their own, and the
// command-line agents.
namespace AIProviders {

// OpenAI, Claude, Gemini, Grok, in the order the settings list them. Custom AI takes a key too but
// is not one service, so it has no key page and is not among them.
const QList<AIProvider> &apiProviders();
// Claude Code, Codex, OpenCode, Antigravity.
const QList<AIProvider> &cliProviders();
bool isCommandLine(AIProvider provider);
// The web page where the user makes a key; none for every provider outside `apiProviders`.
std::optional<QUrl> keyPage(AIProvider provider);
// The beginning that the service's keys are known to start with, then "…"; none outside `apiProviders`.
std::optional<QString> keyPlaceholder(AIProvider provider);

} // namespace AIProviders
