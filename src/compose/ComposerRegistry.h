#pragma once

#include "ComposerWindows.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ComposerModel;

// Every open composer of the process, keyed by its model's id. The store opens composers through it;
// a composer window shows one registered model and asks here whether it may close.
class ComposerRegistry final : public QObject, public ComposerWindows {
    Q_OBJECT

public:
    // What closing a composer comes to.
    enum class CloseAnswer {
        // Gone from the registry.
        closed,
        // A draft upload runs: it stays open.
        refused,
        // It has content: ask "Keep this message as a draft?" and hand the answer to `answerKeepDraft`.
        askKeepDraft,
    };
    enum class KeepDraft { saveDraft, discard, cancel };

    // The registry of the application, made on first use.
    static std::shared_ptr<ComposerRegistry> shared();

    void open(const ComposeRequest &request, MailStore &store,
              const std::optional<OutgoingMessage> &restoring) override;

    // The open composers' models, by id.
    const QHash<QString, std::shared_ptr<ComposerModel>> &models() const { return m_models; }
    std::shared_ptr<ComposerModel> model(const QString &id) const { return m_models.value(id); }

    // The user asked to close the composer.
    CloseAnswer requestClose(const QString &id);
    // The answer to the keep-as-draft question: saving closes once the draft is stored, discarding
    // closes at once (a draft saved earlier stays on the server), cancelling keeps it open. `done`
    // learns whether the composer closed: later for a draft being saved, never when its save never ends.
    void answerKeepDraft(const QString &id, KeepDraft answer, std::function<void(bool)> done = {});
    // The session ends: every composer with content is saved to Drafts without a question, as the
    // keep-as-draft sheet's "Save Draft" would. `done` runs once every save has ended, saved or not.
    void saveAllDrafts(std::function<void()> done);

signals:
    // A composer was registered; its window shows it.
    void opened(const QString &id);
    // A composer left the registry; its window goes.
    void closed(const QString &id);

private:
    // Marks the composer closing and lets it go.
    void finish(const QString &id);
    void forget(const QString &id);

    QHash<QString, std::shared_ptr<ComposerModel>> m_models;
};
