/*
 * Backs the General pane. Most getters read the store's settings, and most setters go through
 * changeSettings. Opening at login and pruning downloads use optional callbacks in the frame's
 * services instead. The login state is cached in m_opensAtLogin, refreshed on each attach and
 * after each write, and announced by its own signal rather than by changed.
 */
#include "GeneralController.h"

#include "AppSettings.h"

int GeneralController::checkEveryMinutes() const
{
    return int(settings().checkEveryMinutes);
}

int GeneralController::keepMonths() const
{
    return int(settings().keepMonths);
}

QVariantList GeneralController::checkChoices()
{
    return {1, 2, 5, 10, 15, 30};
}

QVariantList GeneralController::keepChoices()
{
    return {1, 3, 6, 12};
}

QString GeneralController::minutesTitle(int minutes)
{
    return QString::number(minutes) + u" min"_qs;
}

QString GeneralController::monthsTitle(int months)
{
    // For example, 1 gives "1 month", while 0 and 3 give "0 months" and "3 months".
    return QString::number(months) + (months == 1 ? u" month"_qs : u" months"_qs);
}

bool GeneralController::showInTray() const
{
    return settings().menuBarExtra;
}

bool GeneralController::sampleMail() const
{
    return settings().demoMode;
}

void GeneralController::attached()
{
    const auto &read = frame()->services().opensAtLogin;
    // A missing reader counts as off, and the signal fires only when the cached value actually
    // changes.
    const bool on = read && read();
    if (std::exchange(m_opensAtLogin, on) != on)
        emit opensAtLoginChanged();
}

void GeneralController::setCheckEveryMinutes(int minutes)
{
    changeSettings([minutes](AppSettings &s) { s.checkEveryMinutes = minutes; });
}

void GeneralController::setKeepMonths(int months)
{
    MailStore *target = store();
    // Without a store, or when the period is the same, neither the write nor the pruning runs.
    if (!target || target->settings().keepMonths == months)
        return;
    target->changeSettings([months](AppSettings &s) { s.keepMonths = months; });
    // The prune callback runs after the settings change, and only when the services provide one.
    if (const auto &prune = frame()->services().pruneDownloads)
        prune(*target);
}

void GeneralController::checkAllAccounts()
{
    if (MailStore *target = store())
        target->checkMail(false);
}

void GeneralController::setOpensAtLogin(bool on)
{
    // Without a frame nothing is written, and asking for the current value does nothing.
    if (!frame() || on == m_opensAtLogin)
        return;
    const auto &write = frame()->services().setOpensAtLogin;
    // The switch shows the new value at once; a refusal puts it back, which is not itself a request.
    m_opensAtLogin = on;
    // A missing writer counts as a refusal. The signal is emitted either way, so the switch
    // redraws with the final value.
    if (!write || !write(on))
        m_opensAtLogin = !on;
    emit opensAtLoginChanged();
}

void GeneralController::setShowInTray(bool on)
{
    changeSettings([on](AppSettings &s) { s.menuBarExtra = on; });
}

void GeneralController::setSampleMail(bool on)
{
    MailStore *target = store();
    // The request is compared against the store's demo flag, so asking for the current state
    // neither installs nor removes anything.
    if (!target || on == target->settings().demoMode)
        return;
    if (on)
        target->installDemo();
    else
        target->removeDemo();
}
