#pragma once

#include "NotchDisplays.h"
#include "NotchModel.h"
#include "StoreClock.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class MailStore;
class QScreen;

// The screen side of the sign-in code alert: one panel at the top centre of each chosen screen, all
// drawing the one NotchModel, shown on an alert and hidden on a timer that waits while the pointer
// rests on it. The card's buttons act through here.
class NotchPanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(NotchModel *model READ modelObject CONSTANT)

public:
    // A screen as the alert sees it, in global coordinates.
    struct Screen {
        QScreen *screen = nullptr;
        QRect frame;
        QRect available;
        // The camera notch's height; no screen here has one, so 0 unless a test says otherwise.
        int topInset = 0;
        bool main = false;

        friend bool operator==(const Screen &, const Screen &) = default;
    };
    // What puts panels on screen; tests replace it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual QList<Screen> screens() const = 0;
        // Takes the old panels away and makes one per screen, in order.
        virtual void build(const QList<Screen> &screens, NotchPanels &panels) = 0;
        virtual void raise() = 0;
        virtual void orderOut() = 0;
        // The application's clipboard unless a test says otherwise.
        virtual QString clipboard() const;
        virtual void setClipboard(const QString &text);
    };
    static constexpr QSize panelSize{520, 210};

    NotchPanels(std::shared_ptr<StoreClock> clock, std::unique_ptr<Host> host, QObject *parent = nullptr);
    ~NotchPanels() override;

    static QList<Screen> chosen(const QList<Screen> &screens, NotchDisplays displays);
    static QRect panelFrame(const Screen &screen);
    // The notch's height, or the strip above the available area where there is none; at least 24.
    static int notchHeight(const Screen &screen);

    NotchModel &model() { return m_model; }
    NotchModel *modelObject() { return &m_model; }
    const QList<Screen> &panels() const { return m_panels; }

    void show(const NotchAlert &alert, MailStore &store, const std::optional<QString> &headline);
    // Replaces any pending timed hide. Unless forced, a pointer resting on the alert postpones it.
    Q_INVOKABLE void scheduleHide(double seconds, bool force);
    Q_INVOKABLE void hide();

    // The card's actions: each reaches the store while it lives, then the alert goes.
    Q_INVOKABLE void openMessage();
    Q_INVOKABLE void markRead();
    Q_INVOKABLE void archive();
    Q_INVOKABLE void trash();
    // The code without its spaces to the clipboard, once per alert; the alert goes soon after.
    Q_INVOKABLE void copy();

private:
    void ensurePanels(NotchDisplays displays);
    template <typename Action>
    void act(Action action);

    std::shared_ptr<StoreClock> m_clock;
    std::unique_ptr<Host> m_host;
    NotchModel m_model;
    QList<Screen> m_panels;
    StoreClock::Wake m_hideTask;
    StoreClock::Wake m_orderOutTask;
};
