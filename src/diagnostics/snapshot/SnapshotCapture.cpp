#include "SnapshotCapture.h"

#include "SnapshotAnimations.h"

#include <QColorSpace>
#include <QMetaProperty>
#include <QQuickItemGrabResult>
#include <QSaveFile>

#include <cmath>

namespace {

// Two frames: the first may still carry the layout of the change before it.
constexpr int settleFrames = 2;

} // namespace

SnapshotCapture::SnapshotCapture(std::function<void(const QByteArray &)> errorLine, QObject *parent)
    : QObject(parent), m_errorLine(std::move(errorLine))
{
}

QList<QQuickItem *> SnapshotCapture::webViews(QQuickItem *root)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    const QMetaObject *meta = root->metaObject();
    if (meta->indexOfProperty("loading") >= 0 && meta->indexOfProperty("loadProgress") >= 0)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(webViews(child));
    return found;
}

void SnapshotCapture::capture(QQuickItem *item, const QString &path, std::function<void(int)> done)
{
    m_item = item;
    m_hadItem = item != nullptr;
    m_window = item ? item->window() : nullptr;
    m_path = path;
    m_done = std::move(done);
    start(item);
}

void SnapshotCapture::captureWindow(QQuickWindow *window, const QString &path, std::function<void(int)> done)
{
    m_window = window;
    m_path = path;
    m_done = std::move(done);
    start(window ? window->contentItem() : nullptr);
}

void SnapshotCapture::start(QQuickItem *root)
{
    const QMetaMethod recheck = metaObject()->method(metaObject()->indexOfSlot("check()"));
    for (QQuickItem *view : webViews(root)) {
        // A hidden view is not in the picture, and the engine does not draw it, so its page never
        // says it is drawn.
        if (!view->isVisible())
            continue;
        m_webViews.append(view);
        for (const char *name : {"loading", "pageReady"}) {
            const int index = view->metaObject()->indexOfProperty(name);
            const QMetaProperty property = view->metaObject()->property(index);
            if (index >= 0 && property.hasNotifySignal())
                connect(view, property.notifySignal(), this, recheck);
        }
    }
    connect(&SnapshotAnimations::installed(), &QAnimationDriver::stopped, this, &SnapshotCapture::check);
    if (m_window) {
        connect(m_window, &QWindow::visibleChanged, this, &SnapshotCapture::check);
        connect(m_window, &QObject::destroyed, this, &SnapshotCapture::check, Qt::QueuedConnection);
    }
    if (m_item)
        connect(m_item, &QObject::destroyed, this, &SnapshotCapture::check, Qt::QueuedConnection);
    check();
}

bool SnapshotCapture::busy(const QQuickItem &view)
{
    if (view.property("loading").toBool())
        return true;
    // A new page is asked for before the engine says it is loading it: the view's own `pageReady`
    // tells whether the page it must show (say, for the palette just switched) is the one loaded.
    const QVariant ready = view.property("pageReady");
    return ready.isValid() && !ready.toBool();
}

std::optional<QString> SnapshotCapture::lost() const
{
    if (!m_window || (m_hadItem && !m_item))
        return u"nothing was drawn"_qs;
    if (!m_window->isVisible())
        return u"the window closed before it was pictured"_qs;
    return std::nullopt;
}

bool SnapshotCapture::settled() const
{
    for (const QPointer<QQuickItem> &view : m_webViews) {
        if (view && busy(*view))
            return false;
    }
    return !SnapshotAnimations::installed().isRunning();
}

void SnapshotCapture::check()
{
    if (m_finished || m_drawing)
        return;
    if (const std::optional<QString> failure = lost()) {
        finish({}, *failure);
        return;
    }
    if (!settled())
        return;
    m_drawing = true;
    awaitFrame(settleFrames);
}

void SnapshotCapture::awaitFrame(int left)
{
    if (m_finished)
        return;
    if (const std::optional<QString> failure = lost()) {
        finish({}, *failure);
        return;
    }
    // Something began again while the frames were drawn (a page reloading, a late fade): wait for it
    // to end, then draw the frames again.
    if (!settled()) {
        m_drawing = false;
        return;
    }
    if (left == 0) {
        grab();
        return;
    }
    // A window just shown draws its first frame once the window system exposes it, which on a busy
    // machine comes late; a picture rendered before that lacks what only that frame lays out.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_window, &QQuickWindow::frameSwapped, this, [this, once, left] {
        disconnect(*once);
        // Queued: the next frame is asked for outside the render loop's own emission.
        QMetaObject::invokeMethod(this, [this, left] { awaitFrame(left - 1); }, Qt::QueuedConnection);
    });
    m_window->update();
}

void SnapshotCapture::grab()
{
    if (!m_item) {
        finish(m_window->grabWindow());
        return;
    }
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    const QSize pixels(int(std::ceil(m_item->width() * ratio)), int(std::ceil(m_item->height() * ratio)));
    m_grab = pixels.isEmpty() ? nullptr : m_item->grabToImage(pixels);
    if (!m_grab) {
        finish({});
        return;
    }
    connect(m_grab.data(), &QQuickItemGrabResult::ready, this, [this, ratio] {
        QImage image = m_grab->image();
        image.setDevicePixelRatio(ratio);
        finish(image);
    });
}

std::optional<QString> SnapshotCapture::write(QImage image, const QString &path)
{
    if (image.isNull())
        return u"nothing was drawn"_qs;
    // One pixel format whatever the grab gave, so a scene's PNG is the same file from run to run.
    image = image.convertToFormat(QImage::Format_ARGB32);
    image.setColorSpace(QColorSpace::SRgb);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return file.error() == QFileDevice::NoError ? u"the PNG could not be encoded"_qs : file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void SnapshotCapture::finish(const QImage &image, const QString &failure)
{
    m_finished = true;
    int status = 0;
    const std::optional<QString> reason = failure.isEmpty() ? write(image, m_path) : failure;
    if (reason) {
        m_errorLine("snapshot: could not write " + m_path.toUtf8() + ": " + reason->toUtf8());
        status = 1;
    }
    if (m_done)
        m_done(status);
}
