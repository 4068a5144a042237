#pragma once

#include "ComposerRegistry.h"
#include "MailStore.h"
#include "QuietEngine.h"
#include "StoreFixtures.h"

#include <QCoro/QCoroSignal>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

// An account engine whose draft uploads wait until the test lets them finish, or fail.
class HeldEngine final : public QuietEngine {
public:
    QTimer release;
    bool fails = false;
    // Uploads that reached the engine.
    int appends = 0;

    HeldEngine() { release.setSingleShot(true); }
    QCoro::Task<std::optional<quint32>> append(QString, QByteArray, QStringList) override
    {
        ++appends;
        co_await qCoro(&release, &QTimer::timeout);
        if (fails)
            throw std::runtime_error("The server refused the draft.");
        co_return 7;
    }
};

// A store of one real account with a Drafts folder, its uploads held, and a new message's composer.
struct HeldDraftStore {
    std::unique_ptr<MailStore> store;
    std::shared_ptr<HeldEngine> engine = std::make_shared<HeldEngine>();
    std::shared_ptr<ComposerRegistry> registry = std::make_shared<ComposerRegistry>();
    QString id;

    explicit HeldDraftStore(const QString &root) : store(std::make_unique<MailStore>(root))
    {
        store->removeDemo();
        store->setAccounts({StoreFixtures::account(u"work"_qs, u"noor@work.example"_qs)});
        store->setFolders({{u"work"_qs, {StoreFixtures::folder(u"work"_qs, u"INBOX"_qs, FolderRole::inbox),
                                         StoreFixtures::folder(u"work"_qs, u"Drafts"_qs, FolderRole::drafts)}}});
        store->setEngineFactory([held = engine](const QString &, MailStore &) { return held; });
        store->setComposerWindows(registry);
        store->compose(ComposeRequest::Kind::new_, std::nullopt);
        if (registry->models().size() == 1)
            id = registry->models().begin().key();
    }
    ~HeldDraftStore() { store->setComposerWindows(nullptr); }
    // Lets a held upload end and waits for it.
    bool finishUpload()
    {
        const std::shared_ptr<ComposerModel> model = registry->model(id);
        if (!model || !model->savingDraft())
            return true;
        engine->release.start(0);
        return QTest::qWaitFor([&] { return !model->savingDraft(); });
    }
};
