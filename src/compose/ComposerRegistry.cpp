/*
 * Holds every open composer model by id and decides how each one closes. requestClose answers at
 * once when no question is needed. answerKeepDraft carries out the user's choice, and
 * saveAllDrafts saves every composer with content. finish marks a model closing; forget then takes
 * it out, drops its staged copies and emits closed, which windows and recovery react to.
 */
#include "ComposerRegistry.h"

#include "ComposerModel.h"

#include <QPointer>
#include <QStringList>

std::shared_ptr<ComposerRegistry> ComposerRegistry::shared()
{
    // A function-local static, so every caller shares the one registry made on the first call.
    static const std::shared_ptr<ComposerRegistry> registry = std::make_shared<ComposerRegistry>();
    return registry;
}

void ComposerRegistry::open(const ComposeRequest &request, MailStore &store,
                            const std::optional<OutgoingMessage> &restoring)
{
    auto model = std::make_shared<ComposerModel>(request, store, restoring);
    const QString id = model->id();
    m_models.insert(id, model);
    // Held weakly: a composer that outlives its registration (a draft upload) closes nothing.
    model->setClose([registry = QPointer<ComposerRegistry>(this), id] {
        if (registry)
            registry->finish(id);
    });
    emit opened(id);
}

ComposerRegistry::CloseAnswer ComposerRegistry::requestClose(const QString &id)
{
    const std::shared_ptr<ComposerModel> model = m_models.value(id);
    if (!model)
        return CloseAnswer::closed;
    if (model->savingDraft())
        return CloseAnswer::refused;
    // A composer already closing, or one with nothing in it, closes without the question.
    if (!model->closing() && model->hasContent())
        return CloseAnswer::askKeepDraft;
    forget(id);
    return CloseAnswer::closed;
}

void ComposerRegistry::answerKeepDraft(const QString &id, KeepDraft answer, std::function<void(bool)> done)
{
    if (!done)
        done = [](bool) {};
    const std::shared_ptr<ComposerModel> model = m_models.value(id);
    if (!model) {
        done(true);
        return;
    }
    switch (answer) {
    case KeepDraft::saveDraft:
        // The composer stays registered until the save reports success. A failed save leaves it
        // open and passes false to done.
        model->saveDraft([registry = QPointer<ComposerRegistry>(this), id, done = std::move(done)](bool saved) {
            if (saved && registry)
                registry->finish(id);
            done(saved);
        });
        break;
    case KeepDraft::discard:
        finish(id);
        done(true);
        break;
    case KeepDraft::cancel:
        done(false);
        break;
    }
}

void ComposerRegistry::saveAllDrafts(std::function<void()> done)
{
    QStringList keeping;
    for (auto it = m_models.cbegin(); it != m_models.cend(); ++it) {
        if (!it.value()->closing() && it.value()->hasContent())
            keeping.append(it.key());
    }
    // One count more than the saves: this call holds it, so done cannot run before the loop ends.
    // For example, two saves start at 3, and the two ends plus the final call bring it to 0. With
    // nothing to save, the final call goes from 1 to 0 and done runs at once.
    auto left = std::make_shared<qsizetype>(keeping.size() + 1);
    auto oneEnded = [left, done = std::move(done)] {
        if (--*left == 0 && done)
            done();
    };
    for (const QString &id : keeping)
        answerKeepDraft(id, KeepDraft::saveDraft, [oneEnded](bool) { oneEnded(); });
    oneEnded();
}

void ComposerRegistry::finish(const QString &id)
{
    if (const std::shared_ptr<ComposerModel> model = m_models.value(id))
        model->setClosing();
    forget(id);
}

void ComposerRegistry::forget(const QString &id)
{
    // take removes the model before closed is emitted, so handlers see it gone. A second forget of
    // the same id finds nothing and emits nothing.
    const std::shared_ptr<ComposerModel> model = m_models.take(id);
    if (!model)
        return;
    model->dropStagedCopies();
    emit closed(id);
}
