#pragma once

#include "MailStore.h"
#include "SettingsController.h"

#include <QTemporaryDir>

#include <memory>

// The panes' rules without a window: a fresh store on the sample mailbox and a settings frame over
// it, made in a test's `init` (`start`) and dropped in its `cleanup` (`stop`).
class PaneRulesFixture {
public:
    void start()
    {
        m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
        m_frame = std::make_unique<SettingsController>(*m_store, SettingsController::Services{});
    }
    void stop()
    {
        m_frame.reset();
        m_store.reset();
    }

    MailStore &store() { return *m_store; }

    // A pane's rules on the frame.
    template <typename Rules>
    std::unique_ptr<Rules> rules()
    {
        auto made = std::make_unique<Rules>();
        made->setFrame(m_frame.get());
        return made;
    }

private:
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<SettingsController> m_frame;
};
