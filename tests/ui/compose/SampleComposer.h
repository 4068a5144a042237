/*
 * Opens a new message's composer on a fresh store and holds a session on it. The session exists
 * only when composing produced exactly one registry model, and model() reads through it without
 * checking.
 */
#pragma once

#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "ComposerSession.h"
#include "MailStore.h"

#include <QString>

#include <memory>

// A new message's composer on the sample mailbox and the session its window would hold.
struct SampleComposer {
    std::unique_ptr<MailStore> store;
    std::shared_ptr<ComposerRegistry> registry = std::make_shared<ComposerRegistry>();
    std::unique_ptr<ComposerSession> session;

    explicit SampleComposer(const QString &root) : store(std::make_unique<MailStore>(root))
    {
        store->setComposerWindows(registry);
        store->compose(ComposeRequest::Kind::new_, std::nullopt);
        if (registry->models().size() == 1)
            session = std::make_unique<ComposerSession>(*registry, registry->models().begin().key());
    }
    // The session is dropped first, while the registry it was built on is still attached to the
    // store.
    ~SampleComposer()
    {
        session.reset();
        store->setComposerWindows(nullptr);
    }
    std::shared_ptr<ComposerModel> model() const { return session->model(); }
};
