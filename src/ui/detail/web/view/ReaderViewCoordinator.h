#pragma once

#include "MessageSummary.h"
#include "Palette.h"
#include "ReaderAttachments.h"
#include "ReaderAvatars.h"
#include "ReaderController.h"
#include "ReaderBridge.h"
#include "ReaderNavigation.h"
#include "ReaderPageColors.h"
#include "ReaderPageInput.h"
#include "ReaderRequestInterceptor.h"
#include "ReaderSchemeHandler.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QQmlWebChannel>
#include <QQuickWebEngineProfile>
#include <QQuickItem>
#include <QRectF>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MailStore;
class MessagePicture;
class SenderPhotos;

// Everything behind the reader's web view that outlives one redraw: which message and conversation the
// page shows, when the page must be built again, the picture rules the setting asks for, the page's
// messages and navigations, and the questions they raise (an application's link, a risky file, where to
// save). The view (ReaderView.qml) lays out, shows the questions and forwards what the engine reports.
class ReaderViewCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window that shows a reader")
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
    Q_PROPERTY(QQmlWebChannel *channel READ channel CONSTANT)
    // The page on screen; empty while there is no message to show.
    Q_PROPERTY(QUrl page READ page NOTIFY pageChanged)
    // The page of what the reader must show now (message, palette, settings) is on screen as it will stay:
    // the engine has loaded it, the page has said its mail frames are loaded, fitted and drawn at the
    // view's present size, and the engine has put content of the height the page reported on screen.
    // False from the moment a new page is built, or the view is resized, until all of that holds for it.
    Q_PROPERTY(bool pageReady READ pageReady NOTIFY pageReadyChanged)
    // Where an HTML message's white paper lies in the foot of the view, in the view's coordinates; empty
    // while the foot shows the page's own ground.
    Q_PROPERTY(QRectF footPaper READ footPaper NOTIFY footPaperChanged)

public:
    // Off in a process that pictures no mail page (a snapshot of a menu alone): no page is built, so the
    // browser engine, the costliest part of a start, never starts. Set before the first reader exists.
    static bool drawsPages;

    // `photos` gives the senders' pictures; the shared service by default.
    explicit ReaderViewCoordinator(MailStore &store, QObject *parent = nullptr, SenderPhotos *photos = nullptr);
    // With the reading card's controller, so that the card's translation reaches this page and the page's
    // Translate pill and language menu reach the card.
    ReaderViewCoordinator(MailStore &store, ReaderController &controller, QObject *parent = nullptr,
                          SenderPhotos *photos = nullptr);
    ~ReaderViewCoordinator() override;

    // The reader's browser profile, made when the view first asks: off the record, memory cache only,
    // every cookie refused, this reader's request filter and schemes installed. Until then the browser
    // engine does not start.
    QQuickWebEngineProfile *profile();
    QQmlWebChannel *channel() { return &m_channel; }
    QUrl page() const { return m_page; }

    ReaderRequestInterceptor &interceptor() { return m_interceptor; }
    ReaderSchemeHandler &schemes() { return m_schemes; }
    ReaderController &controller() { return m_controller; }
    ReaderNavigation &navigation() { return m_navigation; }
    void setColors(const ReaderPageColors &colors);
    // The interface palette's colours for the page. A change restyles the open page in place when
    // nothing else it shows has changed, else draws it again.
    Q_INVOKABLE void setPalette(const Palette &palette);
    // Replaces what opening an attachment hands the file to (the desktop's application by default).
    void setFileOpener(ReaderAttachments::Opener opener) { m_fileOpener = std::move(opener); }

    // The web view: its settings are made safe, the window's input near it counts as the user's, and the
    // controller runs scripts through it. The view forwards its loads, navigations and script answers.
    Q_INVOKABLE void attach(QQuickItem *web);
    Q_INVOKABLE bool allows(const QUrl &url, bool linkClicked, bool isMainFrame);
    Q_INVOKABLE void newWindow(const QUrl &url, bool userInitiated);
    Q_INVOKABLE void loaded(const QUrl &url, bool succeeded);
    Q_INVOKABLE void answered(int call, const QVariant &answer);
    // The answers to the questions below.
    Q_INVOKABLE void confirmLink(const QUrl &url);
    Q_INVOKABLE void answerRiskyFile(bool open);
    Q_INVOKABLE void chooseSaveDestination(const QUrl &file);
    Q_INVOKABLE void answerUnsubscribe(bool unsubscribe);

    // Draws the page again when what it shows has changed; `reload` forces it.
    void render();
    void reload();
    // The store's copy of the message on screen; none before the first.
    std::optional<MessageSummary> shown() const;
    const QList<MessageSummary> &thread() const { return m_thread; }
    bool pageReady() const { return m_pageReady; }
    QRectF footPaper() const { return m_footPaper; }
    // Performs one checked page message.
    void handle(const ReaderPageMessage &message);
    // Replaces where copied text and pictures go (the system clipboard by default).
    void setClipboard(std::function<void(const QString &)> text, std::function<void(const QImage &)> image);

    // The address a "mailto:" link writes to: everything after the scheme up to its first "?", as written.
    static QString mailtoAddress(const QUrl &url);

private slots:
    // The engine put a frame of new content size on screen.
    void contentsChanged();

signals:
    void pageChanged();
    void pageReadyChanged();
    void footPaperChanged();
    // The page's sender pictures changed in place.
    void avatarsWritten();
    // Asks the view to run a script in the page's top frame and report the answer under `call`.
    void runScript(const QString &script, int call);
    // The view asks the user before an application's own link opens, showing the full address.
    void askLink(const QUrl &url, const QString &address);
    void askRiskyFile(const QString &name);
    // The save dialog, proposing the safe name in the user's downloads folder.
    void askSaveDestination(const QUrl &folder, const QUrl &proposedFile);
    void askUnsubscribe(const QString &title, const QString &detail);

private:
    ReaderPageInput input(const QList<MessageSummary> &thread) const;
    void run(const QString &script, std::function<void(const QVariant &)> done);
    void open(const QUrl &url);
    void setPageReady(bool ready);
    void setFootPaper(const QRectF &paper);
    void updatePageReady();
    void resized();
    // A page just drawn brings back the shown message's translation, or translates it automatically.
    void translateOnLoad();
    // The drop-downs and the picture the page asks for.
    void languageMenu(const QString &messageID, const ReaderPageMessage &message);
    void addressMenu(const MailAddress &address);
    void screenshot(const ReaderPageMessage &message);
    bool eventFilter(QObject *watched, QEvent *event) override;

    MailStore &m_store;
    // Each reader has its own page and picture rules; the profile is made after them and goes first.
    ReaderRequestInterceptor m_interceptor;
    ReaderSchemeHandler m_schemes;
    std::unique_ptr<QQuickWebEngineProfile> m_profile;
    ReaderBridge m_bridge;
    QQmlWebChannel m_channel;
    ReaderNavigation m_navigation;
    ReaderController m_ownController;
    ReaderController &m_controller;
    ReaderAttachments::Opener m_fileOpener;
    ReaderAttachments m_attachments;
    ReaderAvatars m_avatars;
    std::function<void(const QString &)> m_copyText;
    std::function<void(const QImage &)> m_copyImage;
    // The message picture being taken, if any.
    QPointer<MessagePicture> m_picture;
    ReaderPageColors m_colors = ReaderPageColors::light();

    QPointer<QQuickItem> m_web;
    QPointer<QQuickWindow> m_window;
    QUrl m_page;
    // The last page the engine reported loaded, and the last that said it is drawn, with the viewport
    // size it was drawn at.
    QUrl m_loadedPage;
    QUrl m_drawnPage;
    QSizeF m_drawnSize;
    double m_drawnExtent = 0;
    std::optional<QString> m_shownID;
    QList<MessageSummary> m_thread;
    QString m_lastKey;
    bool m_pageReady = false;
    QRectF m_footPaper;
    // Messages already translated automatically: once per reader, so that the user's choice of the
    // untranslated text survives the page being drawn again.
    QSet<QString> m_autoTranslated;
    int m_calls = 0;
    QHash<int, std::function<void(const QVariant &)>> m_pending;
    std::function<void(bool)> m_riskyAnswer;
    std::function<void(const QString &)> m_saveAnswer;
    QString m_unsubscribeID;
};
