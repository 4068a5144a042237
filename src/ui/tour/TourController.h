#pragma once

#include "AIProvider.h"
#include "AppearanceMode.h"
#include "KeyEntry.h"
#include "MailLayout.h"
#include "PageMotion.h"
#include "ProviderKind.h"
#include "ShortcutScheme.h"
#include "WelcomeLayout.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class MailStore;

// The first-run tour's moves and the choices its pages write. The tour owns nothing but the page it
// shows and the direction of the last move; every choice goes to the store's settings at once, so a
// tour left open loses nothing. Main thread only.
class TourController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window each time it shows the tour")
    Q_PROPERTY(int page READ pageNumber NOTIFY pageChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY pageChanged)
    Q_PROPERTY(QString forwardTitle READ forwardTitle NOTIFY pageChanged)
    Q_PROPERTY(bool forwardEnabled READ forwardEnabled NOTIFY stateChanged)
    // "Turn Off AI", "Not Now", or empty (the slot keeps its height).
    Q_PROPERTY(QString linkTitle READ linkTitle NOTIFY stateChanged)
    Q_PROPERTY(bool needsFirstAccount READ needsFirstAccount NOTIFY stateChanged)
    // Escape closes the tour: it was shown again after the first run.
    Q_PROPERTY(bool leavable READ leavable CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY stateChanged)
    // The settings the pages show as chosen.
    Q_PROPERTY(int appearance READ appearance NOTIFY stateChanged)
    Q_PROPERTY(int layout READ layout NOTIFY stateChanged)
    Q_PROPERTY(bool smartInbox READ smartInbox NOTIFY stateChanged)
    Q_PROPERTY(int shortcutScheme READ shortcutScheme NOTIFY stateChanged)
    // [{kind, title}]: the providers the accounts page offers, in order.
    Q_PROPERTY(QVariantList providers READ providers CONSTANT)
    // [{id, email, senderName, provider, providerTitle}]: the accounts that are not samples, in order.
    Q_PROPERTY(QVariantList realAccounts READ realAccounts NOTIFY stateChanged)
    // [{provider, title, detail, trailing}]: what may already be on this computer, for the AI page.
    Q_PROPERTY(QVariantList aiRows READ aiRowsNow NOTIFY stateChanged)
    // Whether the provider in use is one of the hosted services run with the user's key.
    Q_PROPERTY(bool keyInUse READ keyInUse NOTIFY stateChanged)
    Q_PROPERTY(QString keyDetail READ keyDetail NOTIFY stateChanged)
    Q_PROPERTY(KeyEntry *keyEntry READ keyEntry CONSTANT)
    // [{symbol, text}]: the choices of the earlier pages, as the last page sums them up.
    Q_PROPERTY(QVariantList summary READ summary NOTIFY stateChanged)

public:
    // The pages in order; the numbers are what `Hooks::startPage` names.
    enum Page { Welcome, Accounts, Look, Layout, Inbox, AI, Shortcuts, Notifications, Features, Done };
    Q_ENUM(Page)
    static constexpr int pageCount = 10;

    // The band of the page dashes above each room, and of the buttons below the standard rooms.
    static constexpr double topBand = 48;
    static constexpr double footBand = 104;
    // Rooms lower than this use the pages' compact sizes.
    static constexpr double compactBelow = 470;

    // What the tour needs of the application, handed over by the main window.
    struct Hooks {
        // Asks for the right to post notifications; the notifier itself asks at most once a run and
        // only where a notification service answers.
        std::function<void()> requestNotifications;
        // Before the start page is applied; the snapshot mode waits so the first frame is drawn.
        std::chrono::milliseconds startWait{0};
        // Closes a tour the user asked to see again, whose first run is over: such a tour can be
        // left at any page, and its accounts page lets the user on without a real account. None on
        // a first run, which ends only by its last page or a new account.
        std::function<void()> leave;
        // The page the tour opens on; a number that is no page opens the welcome page.
        std::int64_t startPage = 0;
        // Opens the add-account sheet on that provider's form, or on its chooser.
        std::function<void(std::optional<ProviderKind>)> addAccount;
    };

    TourController(MailStore &store, Hooks hooks, QObject *parent = nullptr);

    struct AIRow {
        AIProvider provider;
        QString detail;
        bool available = true;
        // What ends the row while `inUse` is chosen: "using", "use" or "unavailable". A choice that
        // cannot run here is not marked as in use.
        QString trailing(AIProvider inUse) const;
        bool operator==(const AIRow &) const = default;
    };
    // The on-device model, the command-line agents (all four until a search has finished, then those
    // found) and a local Ollama server.
    static QList<AIRow> aiRows(bool searched, const QList<AIProvider> &found, bool onDeviceUsable);

    // The width and picture height of a page's choice cards in a room `width` × `height`; picture
    // heights derived from the width round halves away from zero.
    Q_INVOKABLE static QSizeF choiceCard(int page, double width, double height);
    // The caps of Reply, Archive, New message and Search under a shortcut scheme, as this desktop
    // writes the keys: [["Ctrl", "R"], …].
    Q_INVOKABLE static QVariantList keyCaps(int scheme);

    static std::optional<Page> pageFor(std::int64_t number);
    // The room a page's content may fill in a tour `height` high (the welcome page has all of it).
    Q_INVOKABLE static double roomHeight(int page, double height);
    Q_INVOKABLE static bool compact(double roomHeight) { return roomHeight < compactBelow; }
    Q_INVOKABLE static WelcomeLayout welcomeLayout(double width, double height) { return WelcomeLayout({width, height}); }
    Q_INVOKABLE static double pageMotionSeconds() { return PageMotion::seconds(); }
    Q_INVOKABLE static double pageBlurReach() { return PageMotion::blurReach(); }
    Q_INVOKABLE static PageMotion pageMotion(double seconds, bool forward, bool entering, bool still)
    {
        return PageMotion::at(seconds, forward, entering, still);
    }

    Page page() const { return m_page; }
    int pageNumber() const { return m_page; }
    bool forward() const { return m_forward; }
    QString forwardTitle() const;
    bool forwardEnabled() const;
    QString linkTitle() const;
    bool needsFirstAccount() const;
    bool leavable() const { return bool(m_hooks.leave); }
    QColor accent() const;
    int appearance() const;
    int layout() const;
    bool smartInbox() const;
    int shortcutScheme() const;
    QVariantList summary() const;
    QVariantList aiRowsNow() const;
    bool keyInUse() const;
    QString keyDetail() const;
    KeyEntry *keyEntry() const { return m_keyEntry; }
    static QVariantList providers();
    QVariantList realAccounts() const;

    // Moves to `target` (a page number); a number that is no page does nothing.
    Q_INVOKABLE void go(int target);
    // The forward button: the next page, or on the last page the end of the tour. Return presses it.
    Q_INVOKABLE void onward();
    Q_INVOKABLE void back();
    // Closes a leavable tour where it stands; nothing on a first run.
    Q_INVOKABLE void leave();
    // The link under the buttons, where there is one.
    Q_INVOKABLE void followLink();
    // Opens on the hooks' start page when it names another page, after the hooks' wait.
    Q_INVOKABLE void openOnStartPage();

    // The pages' choices, each written at once.
    Q_INVOKABLE void addAccount(const QString &provider);
    Q_INVOKABLE void chooseAppearance(int mode);
    Q_INVOKABLE void chooseAccent(quint32 hex);
    Q_INVOKABLE void chooseLayout(int layout);
    Q_INVOKABLE void chooseSmartInbox(bool on);
    Q_INVOKABLE void chooseShortcutScheme(int scheme);
    Q_INVOKABLE void useProvider(const QString &provider);
    // The AI page was shown: the search for command-line agents runs once.
    Q_INVOKABLE void searchAgents();

signals:
    void pageChanged();
    void stateChanged();

private:
    void moveTo(Page target);

    MailStore &m_store;
    Hooks m_hooks;
    Page m_page = Welcome;
    bool m_forward = true;
    KeyEntry *m_keyEntry;
};
