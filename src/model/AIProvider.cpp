/*
 * Gives each AIProvider its display title from a table indexed by the case's position, so the
 * table must list titles in the enum's order.
 */
#include "AIProvider.h"

namespace {
constexpr std::array<std::u16string_view, enumCaseCount<AIProvider>()> aIProviderTitles{
    u"Apple Intelligence", u"OpenAI", u"Claude", u"Gemini", u"Grok", u"Custom AI",
    u"Ollama", u"Claude Code", u"Codex", u"OpenCode", u"Antigravity", u"Off"};
} // namespace

QString title(AIProvider provider)
{
    const std::u16string_view text = aIProviderTitles[enumPosition(provider)];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
