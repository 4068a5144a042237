/*
 * Stars one message through the store's organiser and returns a step whose Undo is built from the
 * undo depth taken before starring.
 */
#include "StarStep.h"

#include "MailStore.h"

AIService::AssistantStep starStep(MailStore &store, const QString &id)
{
    const qsizetype depth = store.undoStack().size();
    store.organiser().setFlagged({id}, true, true);
    AIService::AssistantStep step;
    step.icon = u"star"_qs;
    step.text = u"Starred 1 message"_qs;
    step.undo = AssistantUndo::adopt(store, depth);
    return step;
}
