/*
 * Drives the reader's page for a Qt Quick web view. render builds the focused message or its
 * conversation through ReaderPage, serves the page and its inline pictures through the profile's
 * scheme handler, and publishes the URL with pageChanged. Scripts leave as runScript with a call
 * number, and answers return through answered. Bridge messages arrive in handle, which dispatches
 * on their act to the store, the controller, menus, attachments or a MessagePicture. The page
 * counts as ready only when it has loaded, has reported itself drawn, and the engine shows it at
 * the view's size; readiness then starts avatars and automatic translation.
 */
#include "ReaderViewCoordinator.h"

#include "AvatarInitials.h"
#include "AvatarToneColors.h"
#include "CustomIconData.h"
#include "Dropdown.h"
#include "HugeIconData.h"
#include "IconLibrary.h"
#include "MailStore.h"
#include "MessagePicture.h"
#include "StoreLog.h"
#include "ReaderMenus.h"
#include "ReaderPage.h"
#include "ReaderProfile.h"
#include "ReaderRules.h"
#include "SenderPhotos.h"
#include "TranslateLanguages.h"

#include <QDesktopServices>
#include <QFile>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QJSValue>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStandardPaths>

#include <array>
#include <cmath>

namespace {

// The store changes that can change what the page shows.
constexpr std::array<MailStore::Property, 7> pageInputs{
    MailStore::Property::settings, MailStore::Property::accounts,  MailStore::Property::messages,
    MailStore::Property::bodies,   MailStore::Property::focusedID, MailStore::Property::selectedIDs,
    MailStore::Property::translations};

// The drop-downs' least widths, and where the address menu opens below the pointer.
constexpr double languageMenuWidth = 236;
constexpr double addressMenuWidth = 220;
constexpr double pointerGap = 2;
// The message picture is drawn at twice the view's size, as on a high-density screen.
constexpr qreal pictureScale = 2;

// A picture a mail refers to by content id is served from memory; larger parts stay out of the page
// rather than hold the reader's memory.
constexpr qint64 maxPartBytes = 16 * 1024 * 1024;

// The web view's zoom: page units to view units.
double zoomOf(const QQuickItem &web)
{
    // A missing property reads as 0, and any value that is not positive counts as 1, so
    // multiplying by the zoom never shrinks a rectangle to nothing.
    const double zoom = web.property("zoomFactor").toDouble();
    return zoom > 0 ? zoom : 1;
}

// Each message's parts under its page token: a frame finds its own message's parts and no other's.
QHash<QString, ReaderSchemeHandler::Part> inlineParts(const QHash<QString, MessageBody> &bodies,
                                                      const QHash<QString, QString> &tokens)
{
    // Keys come from ReaderPage::partKey(token, id), so two messages that use the same content id
    // get separate entries.
    QHash<QString, ReaderSchemeHandler::Part> parts;
    for (auto token = tokens.cbegin(); token != tokens.cend(); ++token) {
        // A token whose message has no loaded body adds no parts.
        const auto body = bodies.constFind(token.value());
        if (body == bodies.cend())
            continue;
        for (const Attachment &attachment : body->attachments) {
            // Only attachments with both a content id and a local file can be served.
            if (!attachment.contentID || !attachment.localPath)
                continue;
            QFile file(*attachment.localPath);
            // The size is checked before reading, so a file over 16 MiB is never read, and a file
            // that cannot be opened is skipped too.
            if (file.size() > maxPartBytes || !file.open(QIODevice::ReadOnly))
                continue;
            QString id = *attachment.contentID;
            // A content id in angle brackets is stored bare, so "<logo1>" is stored under "logo1".
            if (id.startsWith(u'<') && id.endsWith(u'>'))
                id = id.mid(1, id.size() - 2);
            parts.insert(ReaderPage::partKey(token.key(), id), {attachment.mimeType.toLatin1(), file.readAll()});
        }
    }
    return parts;
}

} // namespace

// Binds to m_ownController, a member of this object, for callers that bring no controller of their
// own.
ReaderViewCoordinator::ReaderViewCoordinator(MailStore &store, QObject *parent, SenderPhotos *photos)
    : ReaderViewCoordinator(store, m_ownController, parent, photos)
{
}

ReaderViewCoordinator::ReaderViewCoordinator(MailStore &store, ReaderController &controller, QObject *parent,
                                             SenderPhotos *photos)
    : QObject(parent)
    , m_store(store)
    , m_controller(controller)
    , m_fileOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , m_attachments([this](const QUrl &url) { m_fileOpener(url); },
                    [this](const QString &name, std::function<void(bool)> answer) {
                        // Only one risky-file question is open at a time: a question still waiting
                        // is answered false before the new one replaces it.
                        if (m_riskyAnswer)
                            m_riskyAnswer(false);
                        m_riskyAnswer = std::move(answer);
                        emit askRiskyFile(name);
                    },
                    [this](const QString &name, std::function<void(const QString &)> chosen) {
                        // Likewise, a pending save question is answered with an empty path before
                        // a new one is asked.
                        if (m_saveAnswer)
                            m_saveAnswer(QString());
                        m_saveAnswer = std::move(chosen);
                        // The dialog is offered the Downloads folder and, inside it, the
                        // attachment's name as the suggested file.
                        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
                        emit askSaveDestination(QUrl::fromLocalFile(folder),
                                                QUrl::fromLocalFile(folder + u'/' + name));
                    },
                    [this](const QString &text, const QString &icon, double seconds) {
                        m_store.showToast(text, icon, std::nullopt, seconds);
                    })
    , m_avatars(photos ? *photos : SenderPhotos::shared(),
                [this](const QString &script, std::function<void(const QVariant &)> done) { run(script, std::move(done)); })
{
    // Empty functions select the system clipboard for both text and images.
    setClipboard({}, {});
    m_channel.registerObject(u"reader"_qs, &m_bridge);
    connect(&m_bridge, &ReaderBridge::received, this, &ReaderViewCoordinator::handle);
    // Allowed links open through open, so mailto links start a new message. A link needing
    // confirmation emits askLink with the URL and its fully encoded text.
    m_navigation.setOpener([this](const QUrl &url) { open(url); });
    m_navigation.setAsker([this](const QUrl &url) { emit askLink(url, url.toString(QUrl::FullyEncoded)); });
    // The controller runs scripts and reloads through this object; the destructor clears run and
    // reload again.
    m_controller.run = [this](const QString &script, std::function<void(const QVariant &)> done) {
        run(script, std::move(done));
    };
    m_controller.reload = [this] { reload(); };
    m_controller.refreshAvatars = [this] { m_avatars.refresh(); };
    connect(&m_avatars, &ReaderAvatars::written, this, &ReaderViewCoordinator::avatarsWritten);
    // A change outside pageInputs leaves the page alone. A listed one calls render, which stops
    // early when the built key is unchanged.
    connect(&store, &MailStore::changed, this, [this](MailStore::Property property) {
        if (std::find(pageInputs.begin(), pageInputs.end(), property) != pageInputs.end())
            render();
    });
    // Renders at once, so the page URL exists before a view attaches; without a view, scripts are
    // answered empty.
    render();
}

ReaderViewCoordinator::~ReaderViewCoordinator()
{
    // Removes the filter so the window stops calling into this object once it is destroyed.
    if (m_window)
        m_window->removeEventFilter(this);
    // A controller shared with the card outlives this page.
    m_controller.run = {};
    m_controller.reload = {};
    // With the tokens cleared, the shared controller no longer maps this page's tokens to message
    // ids.
    m_controller.tokens.clear();
    // Waiting callers get their empty answer rather than never hearing back.
    const auto pending = std::exchange(m_pending, {});
    // m_pending is emptied first, so a callback that starts another script cannot change the map
    // being walked.
    for (const auto &done : pending)
        if (done)
            done(QVariant());
}

void ReaderViewCoordinator::setClipboard(std::function<void(const QString &)> text,
                                         std::function<void(const QImage &)> image)
{
    m_copyText = text ? std::move(text) : [](const QString &copied) { QGuiApplication::clipboard()->setText(copied); };
    m_copyImage = image ? std::move(image) : [](const QImage &copied) { QGuiApplication::clipboard()->setImage(copied); };
}

void ReaderViewCoordinator::setColors(const ReaderPageColors &colors)
{
    // Equal colours do nothing, so repeated palette updates neither restyle nor rebuild.
    if (colors == m_colors)
        return;
    // A page drawn for nothing but the old colours takes the new ones in place, at once: building and
    // loading it again would keep the old look on screen until the new page is drawn.
    const bool inPlace = m_web && !m_page.isEmpty() && m_loadedPage == m_page && drawsPages
                         && m_lastKey == ReaderPage::key(m_thread, input(m_thread));
    // The in-place test compares keys built with the old colours, so it must run before m_colors
    // changes.
    m_colors = colors;
    if (inPlace) {
        // The key is recomputed with the new colours, so the render below finds it unchanged and
        // keeps the loaded page instead of building another.
        m_lastKey = ReaderPage::key(m_thread, input(m_thread));
        // Clearing the drawn page makes readiness wait for the page's next "ready" message after
        // the restyle.
        m_drawnPage.clear();
        setPageReady(false);
        run(ReaderPage::restyleScript(colors), {});
    }
    render();
}

QQuickWebEngineProfile *ReaderViewCoordinator::profile()
{
    // The profile is created on first use and set up once with this object's interceptor and
    // scheme handler, which then serve every page this view loads.
    if (!m_profile) {
        m_profile = std::make_unique<QQuickWebEngineProfile>();
        ReaderProfile::setUp(*m_profile, m_interceptor, m_schemes);
    }
    return m_profile.get();
}

void ReaderViewCoordinator::setPalette(const Palette &palette)
{
    setColors(ReaderPageColors::of(palette));
}

void ReaderViewCoordinator::attach(QQuickItem *web)
{
    // Attaching again, or attaching null, first takes the filter off the previous window.
    if (m_window)
        m_window->removeEventFilter(this);
    m_web = web;
    m_window = web ? web->window() : nullptr;
    if (!web)
        return;
    // Settings are read through the item's "settings" property. If they cannot all be secured,
    // only a warning is logged and the page still renders.
    auto *settings = web->property("settings").value<QObject *>();
    if (!settings || !ReaderProfile::secure(settings))
        qCWarning(lcStore) << "reader: the web view's settings could not all be set";
    if (m_window)
        m_window->installEventFilter(this);
    // A resized page lays its frames out again: it is not drawn as it will stay until it says so anew.
    connect(web, &QQuickItem::widthChanged, this, &ReaderViewCoordinator::resized);
    connect(web, &QQuickItem::heightChanged, this, &ReaderViewCoordinator::resized);
    // The engine reports the size of the content it has put on screen, later than the page says it is drawn.
    const int contents = web->metaObject()->indexOfProperty("contentsSize");
    if (contents >= 0 && web->metaObject()->property(contents).hasNotifySignal())
        connect(web, web->metaObject()->property(contents).notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("contentsChanged()")));
    render();
}

bool ReaderViewCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees every press and key first; only those meant for the reader count as its user's.
    if (m_web && m_web->isVisible()) {
        // Only releases inside the view count, with the scene position mapped into the view's
        // coordinates.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_web->contains(m_web->mapFromScene(mouse->scenePosition())))
                m_navigation.noteGesture();
        } else if (event->type() == QEvent::KeyPress && m_window) {
            // The focused item inside the page is the web engine's own, of a type this code cannot
            // see: ask the view whether it holds it rather than calling the item's members.
            const QQuickItem *focused = m_window->activeFocusItem();
            if (focused == m_web || m_web->isAncestorOf(focused))
                m_navigation.noteGesture();
        }
    }
    // No event is consumed; the base filter returns false, so each one goes on.
    return QObject::eventFilter(watched, event);
}

bool ReaderViewCoordinator::allows(const QUrl &url, bool linkClicked, bool isMainFrame)
{
    return m_navigation.allows(url, linkClicked, isMainFrame);
}

void ReaderViewCoordinator::newWindow(const QUrl &url, bool userInitiated)
{
    m_navigation.newWindow(url, userInitiated);
}

void ReaderViewCoordinator::loaded(const QUrl &url, bool succeeded)
{
    // A failed load, or the load of an older page, leaves m_loadedPage unchanged, so readiness
    // stays off.
    if (succeeded && url == m_page) {
        m_loadedPage = url;
        updatePageReady();
    }
}

void ReaderViewCoordinator::contentsChanged()
{
    updatePageReady();
}

void ReaderViewCoordinator::resized()
{
    // Readiness is rechecked first, because a size that no longer matches the last "ready" report
    // turns it off.
    updatePageReady();
    // The page settles again on its own resize event; asked as well, in case the engine's viewport keeps
    // the size it had (a resize and its undoing between two of the engine's frames).
    if (!m_pageReady && m_loadedPage == m_page && m_drawnPage == m_page)
        run(u"window.FC&&FC.settle()"_qs, {});
}

void ReaderViewCoordinator::updatePageReady()
{
    // The engine's viewport is the view's size in whole pixels, rounded either way.
    const bool drawnAtSize = m_web && std::abs(m_web->width() - m_drawnSize.width()) < 1
                             && std::abs(m_web->height() - m_drawnSize.height()) < 1;
    // The page's height as the engine has put it on screen: a picture taken before shows an older frame.
    const bool onScreen = m_web && std::abs(m_web->property("contentsSize").toSizeF().height() - m_drawnExtent) < 1;
    // All five conditions must hold. For example, after the view grows from 800 to 900 wide,
    // drawnAtSize fails until the page sends "ready" with width 900.
    setPageReady(!m_page.isEmpty() && m_loadedPage == m_page && m_drawnPage == m_page && drawnAtSize && onScreen);
}

void ReaderViewCoordinator::setPageReady(bool ready)
{
    // Only changes are acted on, so avatars and automatic translation start once per readiness
    // rather than on every recheck.
    if (ready == m_pageReady)
        return;
    m_pageReady = ready;
    if (ready)
        m_avatars.pageReady();
    emit pageReadyChanged();
    // Translation is tried after the signal, once listeners already know the page is ready.
    if (ready)
        translateOnLoad();
}

void ReaderViewCoordinator::translateOnLoad()
{
    const std::optional<MessageSummary> message = shown();
    if (!message)
        return;
    const QString &id = message->id;
    // A cached translation decides alone: it is shown again unless the user chose the original,
    // and no new translation is started.
    const auto cached = m_store.assistantResults().translations().constFind(id);
    if (cached != m_store.assistantResults().translations().cend()) {
        if (!cached->showOriginal && m_controller.onShowTranslation)
            m_controller.onShowTranslation(id);
        return;
    }
    const AppSettings &settings = m_store.settings();
    // Without an AI nothing here can translate, and a toast on every foreign mail opened would only nag.
    if (!settings.translateAutomatically || settings.aiProvider == AIProvider::off || m_autoTranslated.contains(id)
        || !m_controller.onShowTranslation)
        return;
    // A translation needs a loaded body with a detected language that is not already the target; a
    // message with no detected language is never translated automatically.
    const auto body = m_store.bodies().constFind(id);
    if (body == m_store.bodies().cend() || !body->language || body->language->isEmpty()
        || TranslateLanguages::isAlready(body->language, TranslateLanguages::language(settings.translateTo)))
        return;
    // The id is noted before asking, so a later readiness of the same message does not start the
    // translation again.
    m_autoTranslated.insert(id);
    m_controller.onShowTranslation(id);
}

void ReaderViewCoordinator::run(const QString &script, std::function<void(const QVariant &)> done)
{
    // Without a view, the answer is an empty QVariant at once, so callers are not left waiting.
    if (!m_web) {
        if (done)
            done(QVariant());
        return;
    }
    // Call numbers start at 1 and increase. The view echoes the number to answered, which finds
    // the callback; a script without a callback is still sent, but nothing is stored for it.
    const int call = ++m_calls;
    if (done)
        m_pending.insert(call, std::move(done));
    emit runScript(script, call);
}

void ReaderViewCoordinator::answered(int call, const QVariant &answer)
{
    // take removes the entry, so a second answer to the same call, or an answer to an unknown
    // number, is dropped.
    const auto done = m_pending.take(call);
    if (!done)
        return;
    // The view hands an array or object over as a script value; the controller expects plain lists and maps,
    // as a widget page gives them, and would read the mail's text pieces as no answer at all.
    if (answer.metaType() == QMetaType::fromType<QJSValue>())
        done(answer.value<QJSValue>().toVariant());
    else
        done(answer);
}

void ReaderViewCoordinator::confirmLink(const QUrl &url)
{
    m_navigation.confirm(url);
}

void ReaderViewCoordinator::answerRiskyFile(bool open)
{
    // exchange empties the slot before answering, so a reply with no open question, or a second
    // reply, does nothing.
    if (auto answer = std::exchange(m_riskyAnswer, {}))
        answer(open);
}

void ReaderViewCoordinator::chooseSaveDestination(const QUrl &file)
{
    // A URL that is not a local file is answered with an empty path.
    if (auto chosen = std::exchange(m_saveAnswer, {}))
        chosen(file.isLocalFile() ? file.toLocalFile() : QString());
}

void ReaderViewCoordinator::answerUnsubscribe(bool unsubscribe)
{
    // The id is used once. The message must still be in the store, and the user must have agreed.
    const QString id = std::exchange(m_unsubscribeID, {});
    if (unsubscribe && !id.isEmpty() && m_store.messages().contains(id))
        m_store.unsubscriber().unsubscribe(id);
}

std::optional<MessageSummary> ReaderViewCoordinator::shown() const
{
    if (!m_shownID)
        return std::nullopt;
    // The store's current summary is preferred; the copy kept in m_thread at render time serves
    // once the message has left the store.
    const auto found = m_store.messages().constFind(*m_shownID);
    if (found != m_store.messages().cend())
        return *found;
    for (const MessageSummary &message : m_thread)
        if (message.id == *m_shownID)
            return message;
    return std::nullopt;
}

ReaderPageInput ReaderViewCoordinator::input(const QList<MessageSummary> &thread) const
{
    ReaderPageInput in;
    in.settings = m_store.settings();
    in.accounts = m_store.accounts();
    // Only bodies already in the store are included; render requests the missing ones.
    for (const MessageSummary &message : thread) {
        const auto body = m_store.bodies().constFind(message.id);
        if (body != m_store.bodies().cend())
            in.bodies.insert(message.id, *body);
    }
    in.colors = m_colors;
    // The ids of the messages for which the page sent "images".
    in.allowImages = m_controller.allowImages;
    const TranslateLanguage target = TranslateLanguages::language(in.settings.translateTo);
    in.targetLanguageName = target.name;
    in.targetLanguageFlag = target.flag;
    in.avatarColors = [](const QString &key) {
        const std::array<QColor, 2> pair = AvatarToneColors::colors(AvatarToneColors::forKey(key));
        return std::pair(pair[0], pair[1]);
    };
    in.initials = [](const MailAddress &address) { return AvatarInitials::of(address.name, address.email); };
    in.icons = [](QStringView requested) {
        // An icon name is first mapped through the library's aliases, then looked up in the custom
        // icons before the stock set; an unknown name gets the stock set's default value.
        const QString name = IconLibrary::alias().value(requested.toString(), requested.toString());
        const auto custom = CustomIconData::source().constFind(name);
        return custom != CustomIconData::source().cend() ? *custom : HugeIconData::source().value(name);
    };
    return in;
}

void ReaderViewCoordinator::reload()
{
    // Forgetting the key makes render build again even when nothing it compares has changed.
    m_lastKey.clear();
    render();
}

// Static, so it is shared by every coordinator. When it is false, render still tracks the focused
// message and requests bodies, but builds no page.
bool ReaderViewCoordinator::drawsPages = true;

void ReaderViewCoordinator::render()
{
    const MessageSummary *focused = m_store.focused();
    // With nothing focused, the page is torn down once; later calls find m_page empty and return.
    if (!focused) {
        if (!m_page.isEmpty()) {
            m_page.clear();
            m_lastKey.clear();
            m_controller.tokens.clear();
            setPageReady(false);
            setFootPaper({});
            m_avatars.pageGone();
            emit pageChanged();
        }
        return;
    }
    const MessageSummary message = *focused;
    QList<MessageSummary> thread;
    // With grouping on, the whole conversation is shown. An empty conversation, or grouping off,
    // shows the message alone.
    if (m_store.settings().groupConversations)
        thread = m_store.mailLists().conversation(message);
    if (thread.isEmpty())
        thread = {message};
    m_shownID = message.id;
    m_thread = thread;
    // Bodies not yet in the store are requested; a later bodies change calls render again.
    for (const MessageSummary &member : thread)
        if (!m_store.bodies().contains(member.id))
            m_store.messageBodies().load(member.id, false);
    if (!drawsPages)
        return;

    const ReaderPageInput in = input(thread);
    const QString key = ReaderPage::key(thread, in);
    // The same key as the last build keeps the current page and skips everything below.
    if (key == m_lastKey)
        return;
    m_lastKey = key;
    // Request rules are set before the new URL is published, so the page's first loads already
    // follow them.
    m_interceptor.setRules(ReaderRules::wanted(in.settings, thread, m_controller.allowImages));
    const ReaderPage::Page built = ReaderPage::build(thread, message, in);
    // The tokens map the page's message tokens to ids; handle uses them to learn which message a
    // bridge message concerns.
    m_controller.tokens = built.tokens;
    m_schemes.setParts(inlineParts(in.bodies, built.tokens));
    setPageReady(false);
    setFootPaper({});
    m_avatars.pageLoading(thread, built.tokens);
    // setPage returns the URL the scheme serves the new html under. The new m_page makes the
    // previously loaded and drawn pages no longer count toward readiness.
    m_page = m_schemes.setPage(built.html);
    emit pageChanged();
}

void ReaderViewCoordinator::setFootPaper(const QRectF &paper)
{
    // The page reports in its own viewport, which fills the view.
    const QRectF shown = paper.isValid() ? paper : QRectF();
    // An invalid rectangle, such as one of zero width, is stored as an empty one, so repeated
    // empty reports emit nothing.
    if (shown == m_footPaper)
        return;
    m_footPaper = shown;
    emit footPaperChanged();
}

QString ReaderViewCoordinator::mailtoAddress(const QUrl &url)
{
    QString address = url.toString(QUrl::FullyEncoded).remove(u"mailto:"_qs);
    const qsizetype query = address.indexOf(u'?');
    return query < 0 ? address : address.left(query);
}

void ReaderViewCoordinator::open(const QUrl &url)
{
    if (url.scheme() == u"mailto")
        m_store.compose(ComposeRequest::Kind::new_, std::nullopt, mailtoAddress(url));
    else
        QDesktopServices::openUrl(url);
}

void ReaderViewCoordinator::handle(const ReaderPageMessage &message)
{
    const QString &act = message.act;
    // The link, paper and ready acts need no message token, so they are handled before the lookup.
    if (act == u"link") {
        m_navigation.openLink(QUrl(message.text(u"url"), QUrl::StrictMode));
        return;
    }
    if (act == u"paper") {
        setFootPaper(QRectF(message.number(u"x"), message.number(u"y"), message.number(u"w"), message.number(u"h")));
        return;
    }
    if (act == u"ready") {
        // The page reports which page it drew, at what view size and with what content height;
        // updatePageReady compares these with the view.
        m_drawnPage = QUrl(message.text(u"url"));
        m_drawnSize = QSizeF(message.number(u"width"), message.number(u"height"));
        m_drawnExtent = message.number(u"extent");
        updatePageReady();
        return;
    }
    // The page names a message by its token; an unknown token gives an empty id.
    const QString id = m_controller.tokens.value(message.id);
    const auto found = m_store.messages().constFind(id);
    const MessageSummary *summary = found != m_store.messages().cend() ? &*found : nullptr;
    if (act == u"translate") {
        if (m_controller.onTranslate)
            m_controller.onTranslate(id);
    } else if (act == u"images") {
        // The id joins the allowed set and the page is rebuilt, because the request rules built in
        // render depend on that set.
        m_controller.allowImages.insert(id);
        reload();
    } else if (act == u"langMenu") {
        languageMenu(id, message);
    } else if (act == u"addr") {
        // The name and address arrive from the page and are trimmed first.
        addressMenu({message.text(u"name").trimmed(), message.text(u"email").trimmed()});
    } else if (act == u"shot") {
        screenshot(message);
    } else if (act == u"dark") {
        m_controller.toggleDarkLook(id);
    } else if (act == u"expand") {
        if (!id.isEmpty())
            m_store.messageBodies().load(id, false);
    } else if (act == u"att" || act == u"attql" || act == u"attsave") {
        const auto body = m_store.bodies().constFind(id);
        if (body != m_store.bodies().cend())
            m_attachments.handle(*body, message);
    } else if (act == u"accept") {
        if (summary)
            m_store.organiser().acceptSender(summary->from.email);
    } else if (act == u"block") {
        if (summary)
            m_store.organiser().blockSender(summary->from.email, false);
    } else if (act == u"copycode") {
        if (summary && summary->code) {
            // Spaces are removed before copying, so "123 456" is copied as "123456", while the
            // activity log keeps the code as it was.
            m_copyText(QString(*summary->code).remove(u' '));
            m_store.activityLog().log(ActivityItem::Kind::code,
                                      u"Copied "_qs + summary->from.display() + u"'s code"_qs, *summary->code);
        }
    } else if (act == u"unsub") {
        if (summary) {
            // The id waits for answerUnsubscribe; a second request before the answer replaces it.
            m_unsubscribeID = id;
            emit askUnsubscribe(u"Unsubscribe from "_qs + summary->from.display() + u'?',
                                summary->oneClickUnsubscribe ? u"Wrenfield asks them to stop, in one click."_qs
                                                             : u"Wrenfield sends their unsubscribe request for you."_qs);
        }
    }
}

void ReaderViewCoordinator::languageMenu(const QString &messageID, const ReaderPageMessage &message)
{
    if (!m_web || !m_web->window())
        return;
    // The button's rectangle is in page units of the visible area; the view may be zoomed.
    const double zoom = zoomOf(*m_web);
    // Each page-unit value is multiplied by the zoom. At zoom 1.5, a button at x=100 sits 150 view
    // units from the view's left, and mapToGlobal then turns that into screen coordinates.
    const QRectF button(message.number(u"x") * zoom, message.number(u"y") * zoom, message.number(u"w") * zoom,
                        message.number(u"h") * zoom);
    const QRectF anchor(m_web->mapToGlobal(button.topLeft()), button.size());
    // The menu can outlive this coordinator, so the pick callback checks the weak pointer first.
    const QPointer<ReaderViewCoordinator> self(this);
    const QList<DropItem> rows
        = ReaderMenus::languageRows(m_store.settings().translateTo, [self, messageID](const TranslateLanguage &language) {
              if (!self)
                  return;
              // The pills show the choice before the card starts translating.
              self->m_controller.showLanguage(language.name, language.flag);
              if (self->m_controller.onPickLanguage)
                  self->m_controller.onPickLanguage(messageID, language.code);
          });
    // The menu is at least languageMenuWidth wide, grows to the button's width when that is
    // larger, and uses trailing alignment.
    Dropdown::shared().show(rows, anchor, m_web->window(), std::max(languageMenuWidth, anchor.width()),
                            DropPlacement::Alignment::trailing);
}

void ReaderViewCoordinator::addressMenu(const MailAddress &address)
{
    // Anchored to a 1 by 2 rectangle just below the pointer, in the global coordinates that
    // QCursor::pos returns.
    const QRectF anchor(QPointF(QCursor::pos()) + QPointF(0, pointerGap), QSizeF(1, 2));
    // Without a view, the menu gets no window.
    Dropdown::shared().show(ReaderMenus::addressRows(address, m_store, m_copyText), anchor,
                            m_web ? m_web->window() : nullptr, addressMenuWidth, DropPlacement::Alignment::leading);
}

void ReaderViewCoordinator::screenshot(const ReaderPageMessage &message)
{
    // One picture at a time: a second click while the page scrolls through the first adds nothing.
    if (!m_web || m_picture)
        return;
    // The section stays in page units; MessagePicture applies the zoom and pictureScale itself.
    const QRectF section(message.number(u"x"), message.number(u"y"), message.number(u"w"), message.number(u"h"));
    // The picture is parented to this object, and its done callback holds the coordinator only
    // weakly.
    m_picture = new MessagePicture(
        *m_web, [this](const QString &script, std::function<void(const QVariant &)> done) { run(script, std::move(done)); },
        section, pictureScale, [self = QPointer(this)](const QImage &picture) {
            // A null picture means the capture was abandoned or failed, so nothing is copied and
            // no toast is shown.
            if (!self || picture.isNull())
                return;
            self->m_copyImage(picture);
            self->m_store.showToast(u"Picture of the message copied"_qs, u"image-crop"_qs, std::nullopt, 2);
        }, this);
}
