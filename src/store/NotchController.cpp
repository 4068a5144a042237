#include "NotchController.h"

#include "TestModes.h"

void NotchController::show(const NotchAlert &alert, const std::optional<QString> &headline)
{
    m_lastShown = Shown{alert.message.id, headline};
    if (TestModes::any() || !m_presenter)
        return;
    m_presenter(alert, headline);
}
