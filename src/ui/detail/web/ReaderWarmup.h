#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QWebEnginePage;
class ReaderProfile;

// Pays the reader's start-up costs once after launch instead of on the first message opened: both rule
// lists are compiled, and a hidden page on the reader's profile starts the renderer and loads the page
// scheme. The page is let go after a while; by then the first reader has its own.
class ReaderWarmup : public QObject
{
    Q_OBJECT

public:
    // Long enough to cover a launch's first minute, when a message is most likely opened.
    static constexpr std::chrono::milliseconds defaultKeep = std::chrono::seconds(60);

    explicit ReaderWarmup(ReaderProfile *profile, QObject *parent = nullptr);
    ~ReaderWarmup() override;

    // Not in test modes. A second start replaces the earlier page.
    void start(std::chrono::milliseconds keep = defaultKeep);
    // The hidden page; none before start and after it was let go.
    QWebEnginePage *page() const { return m_page.get(); }

private:
    ReaderProfile *m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
    QTimer m_release;
};
