#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QUrl>

#include <functional>

// Where the reader's page may go and which links leave it. The top frame never leaves the reader page and
// mail frames show only their srcdoc; a link (a click, a "link" message or a new-window request) is
// opened by `ReaderLinkPolicy` only right after a real press or key in the view, once per gesture, so a
// posted message or a script cannot open anything. Shared by every kind of reader view.
class ReaderNavigation : public QObject
{
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl &)>;
    // Shown the full address before an application's own scheme opens; the user's yes comes back
    // through `confirm`.
    using Asker = std::function<void(const QUrl &)>;

    explicit ReaderNavigation(QObject *parent = nullptr);

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setAsker(Asker asker) { m_asker = std::move(asker); }

    // Every release and key press on `target` counts as a gesture.
    void watchInput(QObject *target);
    // A release or key press the view itself has seen.
    void noteGesture() { m_gesture.start(); }

    // Whether the page may follow a navigation; a link click is opened here instead and never followed.
    bool allows(const QUrl &url, bool linkClicked, bool isMainFrame);
    // A request for a window: the page never gets one; a user's request is treated as a link click.
    void newWindow(const QUrl &url, bool userInitiated);
    void openLink(const QUrl &url);
    // The user agreed to open the address last asked about; any other address opens nothing.
    void confirm(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Opener m_opener;
    Asker m_asker;
    // Since the last press or key not yet spent on a link.
    QElapsedTimer m_gesture;
    QUrl m_asked;
};
