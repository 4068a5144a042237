/*
 * Compiles the rule lists and loads a hidden page on the reader profile, then drops that page when
 * a single-shot timer fires.
 */
#include "ReaderWarmup.h"

#include "ReaderProfile.h"
#include "ReaderRules.h"

#include <QWebEnginePage>

ReaderWarmup::ReaderWarmup(ReaderProfile *profile, QObject *parent)
    : QObject(parent)
    , m_profile(profile)
{
    m_release.setSingleShot(true);
    // Resetting deletes the page. A later start restarts the timer, so the release counts from the
    // latest start.
    connect(&m_release, &QTimer::timeout, this, [this] { m_page.reset(); });
}

ReaderWarmup::~ReaderWarmup() = default;

void ReaderWarmup::start(std::chrono::milliseconds keep)
{
    ReaderRules::prepare();
    m_page = std::make_unique<QWebEnginePage>(m_profile);
    ReaderProfile::secure(m_page->settings());
    m_page->setUrl(ReaderSchemeHandler::warmupPage());
    m_release.start(keep);
}
