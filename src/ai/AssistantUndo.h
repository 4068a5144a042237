#pragma once

#include <memory>
#include <optional>

class MailStore;

// The undo entry one assistant step pushed on the store's undo stack. The step's Undo takes back that
// entry wherever it now lies on the stack, however many actions came after it; once the entry has run,
// from here or as the newest entry of the store's own undo, it cannot run again.
class AssistantUndo {
public:
    // Takes ownership of the entry the store pushed since its stack held `depthBefore` entries; none
    // when the action pushed nothing (no target changed).
    static std::optional<AssistantUndo> adopt(MailStore &store, qsizetype depthBefore);

    // Whether the entry is still on the stack.
    bool pending(const MailStore &store) const;
    // Takes the entry off the stack and runs it, with the store's "Undid …" toast; false when it is
    // no longer there.
    bool run(MailStore &store) const;

    bool operator==(const AssistantUndo &other) const { return m_token == other.m_token; }

private:
    struct Token {};
    explicit AssistantUndo(std::shared_ptr<const Token> token) : m_token(std::move(token)) {}

    std::shared_ptr<const Token> m_token;
};
