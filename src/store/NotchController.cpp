#include "NotchController.h"

// Recorded before presenting, so lastShown holds even without a presenter.
void NotchController::show(const NotchAlert &alert, const std::optional<QString> &headline)
{
    m_lastShown = Shown{alert.message.id, headline};
    if (!m_presenter)
        return;
    m_presenter(alert, headline);
}
