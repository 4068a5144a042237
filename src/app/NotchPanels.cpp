/*
 * Runs the sign-in code alert over a Host that puts panels on screen. show loads the alert into
 * the model, rebuilds panels only when the chosen screens differ, raises them and expands the
 * model, then schedules a hide. hide collapses the model and orders the panels out after the
 * closing spring, unless the model expanded again in between. Timers come from the shared
 * StoreClock, and each is stored over the one before it. The card's actions and copy work through
 * the model's store and end in a hide.
 */
#include "NotchPanels.h"

#include "MailStore.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// An alert stays at least this long, and as long as the pointer rests on it, checked this often.
constexpr double shownFor = 3;
// While the pointer stays, the hide moves back by this much each time: a 3 s alert hovered until 5
// s is checked at 3 and 4.5 and goes at 6.
constexpr double hoverRecheck = 1.5;
// After a copy the hide is forced, so hovering cannot hold the alert past this.
constexpr double afterCopy = 0.8;
// The closing spring's length: the panels leave once it has run.
constexpr double closing = 0.38;
constexpr int minimumNotchHeight = 24;

} // namespace

QString NotchPanels::Host::clipboard() const
{
    const QClipboard *board = QGuiApplication::clipboard();
    // Without an application clipboard the text reads empty.
    return board ? board->text() : QString();
}

void NotchPanels::Host::setClipboard(const QString &text)
{
    if (QClipboard *board = QGuiApplication::clipboard()) {
        board->clear();
        board->setText(text);
    }
}

NotchPanels::NotchPanels(std::shared_ptr<StoreClock> clock, std::unique_ptr<Host> host, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_host(std::move(host))
{
}

NotchPanels::~NotchPanels()
{
    // The host's views draw the model: they go first.
    m_host.reset();
}

QList<NotchPanels::Screen> NotchPanels::chosen(const QList<Screen> &screens, NotchDisplays displays)
{
    QList<Screen> result;
    for (const Screen &screen : screens) {
        // A screen counts as notched only when its topInset is above zero.
        const bool notched = screen.topInset > 0;
        bool take = true;
        switch (displays) {
        case NotchDisplays::every:
            break;
        case NotchDisplays::builtIn:
            // With no notched screen this still leaves the main screen.
            take = notched || screen.main;
            break;
        case NotchDisplays::external:
            // The main screen is taken here as well, as long as it has no notch.
            take = !notched;
            break;
        }
        if (take)
            result.append(screen);
    }
    return result;
}

QRect NotchPanels::panelFrame(const Screen &screen)
{
    // E.g. a frame at x 0 and 1920 wide gives x 960 - 260 = 700, flush with the screen's top.
    return QRect(QPoint(screen.frame.x() + screen.frame.width() / 2 - panelSize.width() / 2, screen.frame.top()), panelSize);
}

int NotchPanels::notchHeight(const Screen &screen)
{
    // With no notch, a 32-pixel bar above the available area gives 32; no bar gives 0, raised to
    // 24.
    const int height = screen.topInset > 0 ? screen.topInset : screen.available.top() - screen.frame.top();
    return std::max(height, minimumNotchHeight);
}

void NotchPanels::show(const NotchAlert &alert, MailStore &store, const std::optional<QString> &headline)
{
    m_model.setAlert(alert, headline, &store);
    m_model.setCopied(false);
    // Marks that the clipboard already holds exactly this code, spaces included.
    m_model.setAutoCopied(m_host->clipboard() == alert.code);
    // Panels are made before raise, so raise reaches the current set.
    ensurePanels(store.settings().notchDisplays);
    m_host->raise();
    // Expanding also makes a pending order-out from an earlier hide find the model expanded and
    // skip.
    m_model.setExpanded(true);
    scheduleHide(shownFor, false);
}

void NotchPanels::ensurePanels(NotchDisplays displays)
{
    const QList<Screen> wanted = chosen(m_host->screens(), displays);
    // The same screens in the same order keep the existing panels; Screen compares every field.
    if (wanted == m_panels)
        return;
    m_panels = wanted;
    m_host->build(m_panels, *this);
}

void NotchPanels::scheduleHide(double seconds, bool force)
{
    m_hideTask = m_clock->after(seconds, [this, force] {
        // force skips the hover check, so a copy's hide cannot be postponed.
        if (!force && m_model.hovering())
            scheduleHide(hoverRecheck, false);
        else
            hide();
    });
}

void NotchPanels::hide()
{
    m_model.setExpanded(false);
    // A new alert in the meantime keeps the panels up.
    m_orderOutTask = m_clock->after(closing, [this] {
        if (!m_model.expanded())
            m_host->orderOut();
    });
}

template <typename Action>
void NotchPanels::act(Action action)
{
    // Without a living store or an alert the action is skipped, but the alert still hides.
    if (MailStore *store = m_model.store(); store && m_model.alert())
        action(*store, m_model.alert()->message.id);
    hide();
}

void NotchPanels::openMessage()
{
    act([](MailStore &store, const QString &id) { store.navigation().reveal(id); });
}

void NotchPanels::markRead()
{
    act([](MailStore &store, const QString &id) { store.setSeen({id}, true, true); });
}

void NotchPanels::archive()
{
    act([](MailStore &store, const QString &id) { store.move(QList<QString>{id}, FolderRole::archive, u"Archived"_qs); });
}

void NotchPanels::trash()
{
    act([](MailStore &store, const QString &id) { store.trash(QList<QString>{id}); });
}

void NotchPanels::copy()
{
    // Repeats do nothing until show clears copied for the next alert.
    if (m_model.copied() || !m_model.alert())
        return;
    const NotchAlert &alert = *m_model.alert();
    // Spaces are removed only for the clipboard; the activity log keeps the code as shown.
    m_host->setClipboard(QString(alert.code).remove(u' '));
    if (MailStore *store = m_model.store())
        store->activityLog().log(ActivityItem::Kind::code, u"Copied "_qs + alert.message.from.display() + u"'s code"_qs,
                                 alert.code);
    m_model.setCopied(true);
    scheduleHide(afterCopy, true);
}
