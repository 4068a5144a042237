#include "AssistantUndo.h"

#include "MailStore.h"

namespace {

// The undo of an entry the assistant owns; the token tells it apart from every other entry, since
// undo entries have no identity of their own.
struct OwnedUndo {
    std::shared_ptr<const void> token;
    std::function<void()> undo;

    void operator()() const { undo(); }
};

// The same length as the echo of the store's own undo.
constexpr double undoneToastSeconds = 2;

qsizetype position(const QList<UndoAction> &stack, const void *token)
{
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        const OwnedUndo *owned = stack[i].undo.target<OwnedUndo>();
        if (owned && owned->token.get() == token)
            return i;
    }
    return -1;
}

} // namespace

std::optional<AssistantUndo> AssistantUndo::adopt(MailStore &store, qsizetype depthBefore)
{
    QList<UndoAction> stack = store.undoStack();
    if (stack.size() <= depthBefore)
        return std::nullopt;
    auto token = std::make_shared<const Token>();
    UndoAction &pushed = stack[depthBefore];
    pushed.undo = OwnedUndo{token, std::move(pushed.undo)};
    store.undoHistory().set(std::move(stack));
    return AssistantUndo(std::move(token));
}

bool AssistantUndo::pending(const MailStore &store) const
{
    return position(store.undoStack(), m_token.get()) >= 0;
}

bool AssistantUndo::run(MailStore &store) const
{
    QList<UndoAction> stack = store.undoStack();
    const qsizetype at = position(stack, m_token.get());
    if (at < 0)
        return false;
    const UndoAction entry = stack.takeAt(at);
    store.undoHistory().set(std::move(stack));
    entry.undo();
    store.showToast(u"Undid "_qs + entry.title, u"undo"_qs, std::nullopt, undoneToastSeconds);
    return true;
}
