#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

#include <functional>
#include <optional>

class SnapshotScheduler;

// Takes the picture of one item (or one whole window) of a snapshot scene and writes it as an
// sRGB PNG. It first waits until no visible web view in the picture is loading or, where a view says so
// through a `pageReady` property, waiting for the page it must show, at most 4.0 s, then lets
// the window draw twice so the picture shows the settled state. Main thread only; one capture per
// object.
class SnapshotCapture : public QObject {
    Q_OBJECT

public:
    // How long a page still loading may hold the picture back.
    static constexpr double webTimeout = 4.0;

    // `errorLine` takes each line for standard error, without its line feed.
    SnapshotCapture(SnapshotScheduler &scheduler, std::function<void(const QByteArray &)> errorLine,
                    QObject *parent = nullptr);

    // Pictures `item` at its size times the window's device pixel ratio; `done`
    // gets 0 once the file is written, 1 when it could not be.
    void capture(QQuickItem *item, const QString &path, std::function<void(int)> done);
    // Pictures the whole window, as the window system shows it.
    void captureWindow(QQuickWindow *window, const QString &path, std::function<void(int)> done);

    // The web views under `root`, depth first, parent before children: items that have both a
    // `loading` and a `loadProgress` property.
    static QList<QQuickItem *> webViews(QQuickItem *root);
    // Still loading, or not yet showing the page it must show.
    static bool busy(const QQuickItem &view);
    // Writes `image` tagged as sRGB through a save file; the reason when it fails.
    static std::optional<QString> write(QImage image, const QString &path);

private slots:
    // A web view's `loading` changed.
    void checkLoading();

private:
    void start(QQuickItem *root);
    void afterWait();
    void awaitFrame(int left);
    void grab();
    void finish(const QImage &image);

    SnapshotScheduler &m_scheduler;
    std::function<void(const QByteArray &)> m_errorLine;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_item;
    QString m_path;
    std::function<void(int)> m_done;
    QList<QPointer<QQuickItem>> m_webViews;
    QList<QMetaObject::Connection> m_watches;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    bool m_waitOver = false;
};
