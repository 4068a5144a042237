#pragma once

#include "EnumCases.h"

// The AI backend.
enum class AIProvider {
    apple,
    openAI,
    anthropic,
    gemini,
    grok,
    custom,
    ollama,
    claudeCode,
    codex,
    opencode,
    antigravity,
    off,
};

template <>
struct EnumCases<AIProvider> {
    static constexpr std::array<std::string_view, 12> names{"apple", "openAI", "anthropic", "gemini", "grok", "custom", "ollama", "claudeCode", "codex", "opencode", "antigravity", "off"};
    static constexpr bool numericRawValue = false;
    static constexpr const char *typeName = "AIProvider";
};

inline size_t qHash(AIProvider value, size_t seed = 0)
{
    return hashEnum(value, seed);
}

// The name shown to the user ("Apple Intelligence", "Claude", "Custom AI" …).
QString title(AIProvider provider);
