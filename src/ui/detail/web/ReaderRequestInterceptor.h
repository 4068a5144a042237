#pragma once

#include "ReaderRules.h"

#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <optional>

// Every request of the reader's profile passes here, as an allow-list: data:, blob: and about: loads,
// the reader's own schemes, and http(s) or ws(s) only where no installed rule list blocks it. Pings and
// everything else (file:, qrc:, ftp:, …) are refused, and the top frame never leaves the reader page.
// The rule list is the one `ReaderRules::wanted` names for the page on screen; none loads every remote
// address. Runs on the main thread for every request, so the check stays cheap.
class ReaderRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setRules(std::optional<ReaderRules::Kind> rules) { m_rules = rules; }
    std::optional<ReaderRules::Kind> rules() const { return m_rules; }

    static bool allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                       std::optional<ReaderRules::Kind> rules);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    // Until the page asks for less, nothing remote loads.
    std::optional<ReaderRules::Kind> m_rules = ReaderRules::Kind::all;
};
