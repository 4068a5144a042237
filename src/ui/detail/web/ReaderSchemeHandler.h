#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves the reader's two schemes from memory. "wrmail://reader/" carries the page itself (a page of
// any size: an inline page fails silently past about 2 MB of encoded data: URL) and the bridge's script;
// "cid:" serves the parts a mail refers to by content id (RFC 2392), written as the mail writes them.
// Only known addresses answer: a mail's relative and protocol-relative links resolve against the page and
// land here, and must find nothing.
class ReaderSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    struct Part {
        QByteArray mimeType;
        QByteArray data;
    };

    static constexpr QStringView pageScheme = u"wrmail";
    static constexpr QStringView pageHost = u"reader";
    static constexpr QStringView partScheme = u"cid";

    // Before the first QCoreApplication: Chromium reads the scheme table once at start.
    static void registerSchemes();
    // Whether `url` is an address of a reader page (whichever load).
    static bool isPage(const QUrl &url);
    // A fixed page of one line of text, for starting the engine before the first message.
    static QUrl warmupPage();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Makes `html` the page and returns its address, new for every call so that no earlier load's page
    // can be served in its place.
    QUrl setPage(const QString &html);
    // Content id (without "cid:" and angle brackets) to part.
    void setParts(QHash<QString, Part> parts) { m_parts = std::move(parts); }
    // The type a part is served with: a mail may only show a part as a picture, so a raster picture type
    // as declared (lower case, without parameters), anything else as bytes no frame runs or shows (an
    // HTML or SVG part loaded by itself would run its script).
    static QByteArray servedType(const QByteArray &declared);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QByteArray m_page;
    QString m_pagePath;
    quint64 m_loads = 0;
    QHash<QString, Part> m_parts;
};
