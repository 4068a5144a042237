#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

#include <functional>
#include <optional>

// Takes the picture of one item (or one whole window) of a snapshot scene and writes it as an
// sRGB PNG, once the scene is what it will stay: no visible web view in the picture loading or, where
// a view says so through a `pageReady` property, waiting for the page it must show; no animation
// running; then two frames drawn with all of that still true. There is no time limit: a busy machine
// only makes the picture later, and a scene that never settles is ended by whoever runs it. A window
// that closes before it settles fails the picture. Main thread only; one capture per object.
class SnapshotCapture : public QObject {
    Q_OBJECT

public:
    // `errorLine` takes each line for standard error, without its line feed.
    explicit SnapshotCapture(std::function<void(const QByteArray &)> errorLine, QObject *parent = nullptr);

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
    // Something the picture waits for changed: a page's state, the animations, the window's visibility.
    void check();

private:
    void start(QQuickItem *root);
    // Why the scene cannot be pictured now and never will be; none while it still may settle.
    std::optional<QString> lost() const;
    bool settled() const;
    void awaitFrame(int left);
    void grab();
    void finish(const QImage &image, const QString &failure = {});

    std::function<void(const QByteArray &)> m_errorLine;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_item;
    bool m_hadItem = false;
    QString m_path;
    std::function<void(int)> m_done;
    QList<QPointer<QQuickItem>> m_webViews;
    QSharedPointer<QQuickItemGrabResult> m_grab;
    // Frames are being awaited, or the picture is being taken.
    bool m_drawing = false;
    bool m_finished = false;
};
