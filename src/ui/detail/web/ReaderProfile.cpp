/*
 * Builds the reader profile and applies one table of switched-off browser features to either a
 * widget view's settings or a Qt Quick view's settings object. Each entry pairs a widget attribute
 * with its Qt Quick property name. This way both secure overloads turn off the same fifteen
 * features, and both also enable scripts and refuse unknown URL schemes.
 */
#include "ReaderProfile.h"

#include <QWebEngineSettings>

#include <array>

namespace {

using S = QWebEngineSettings;

// One feature to turn off: the widget enum value, and the property name the Qt Quick settings
// object uses for it.
struct Off {
    S::WebAttribute attribute;
    const char *quickName;
};

// Everything a reader view turns off, with the name the Qt Quick view's settings give it.
constexpr std::array<Off, 15> offAttributes{{
    {S::DnsPrefetchEnabled, "dnsPrefetchEnabled"},
    {S::HyperlinkAuditingEnabled, "hyperlinkAuditingEnabled"},
    {S::PluginsEnabled, "pluginsEnabled"},
    {S::PdfViewerEnabled, "pdfViewerEnabled"},
    {S::NavigateOnDropEnabled, "navigateOnDropEnabled"},
    {S::JavascriptCanAccessClipboard, "javascriptCanAccessClipboard"},
    {S::JavascriptCanPaste, "javascriptCanPaste"},
    {S::JavascriptCanOpenWindows, "javascriptCanOpenWindows"},
    {S::AutoLoadIconsForPage, "autoLoadIconsForPage"},
    {S::ErrorPageEnabled, "errorPageEnabled"},
    {S::LocalContentCanAccessRemoteUrls, "localContentCanAccessRemoteUrls"},
    {S::LocalContentCanAccessFileUrls, "localContentCanAccessFileUrls"},
    {S::LocalStorageEnabled, "localStorageEnabled"},
    {S::FullScreenSupportEnabled, "fullScreenSupportEnabled"},
    {S::ScreenCaptureEnabled, "screenCaptureEnabled"},
}};

} // namespace

ReaderProfile::ReaderProfile(QObject *parent)
    : QWebEngineProfile(parent)
{
    // Setup and securing both happen in the constructor, so the profile's own settings are secured
    // before any caller can use it.
    setUp(*this, m_interceptor, m_schemes);
    secure(settings());
}

void ReaderProfile::secure(QWebEngineSettings *settings)
{
    settings->setAttribute(S::JavascriptEnabled, true);
    for (const Off &off : offAttributes)
        settings->setAttribute(off.attribute, false);
    settings->setUnknownUrlSchemePolicy(S::DisallowUnknownUrlSchemes);
}

bool ReaderProfile::secure(QObject *quickSettings)
{
    bool all = quickSettings->setProperty("javascriptEnabled", true);
    // Each setProperty runs even after an earlier one failed, so every property that exists is
    // still set. all only records whether some property was missing.
    for (const Off &off : offAttributes)
        all = quickSettings->setProperty(off.quickName, false) && all;
    // The Qt Quick enumeration has the same values.
    return quickSettings->setProperty("unknownUrlSchemePolicy", int(S::DisallowUnknownUrlSchemes)) && all;
}
