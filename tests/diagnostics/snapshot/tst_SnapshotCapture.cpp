// The picture of a scene's item: the wait for stand-in web views and running animations, the written
// PNG (size, colour space, pixels) and the failures that end with status 1.
#include "SnapshotCapture.h"
#include "TestPaths.h"

#include <QColorSpace>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class tst_SnapshotCapture : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void webViewsDepthFirst();
    void noWebViewsWrittenAtOnce();
    void waitsForEveryWebView();
    void webViewNeverReadyKeepsWaiting();
    void waitsForAnimationsToEnd();
    void windowClosedBeforeSettling();
    void waitsForTheWantedPage();
    void hiddenWebViewIgnored();
    void picture();
    void wholeWindow();
    void existingFileReplaced();
    void unwritablePath_data();
    void unwritablePath();

private:
    QQuickItem *item(const QString &name) const;
    // Captures `target` (the whole window when null) into `path` and waits for the status.
    int captureAndWait(QQuickItem *target, const QString &path);

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<SnapshotCapture> m_capture;
    QList<QByteArray> m_lines;
    QList<int> m_statuses;
    QTemporaryDir m_folder;
};

void tst_SnapshotCapture::init()
{
    QQmlComponent component(&m_engine, QUrl::fromLocalFile(TestSupport::testDataFolder() + u"/CaptureFixture.qml"_qs));
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_lines.clear();
    m_statuses.clear();
    m_capture = std::make_unique<SnapshotCapture>([this](const QByteArray &line) { m_lines.append(line); });
}

void tst_SnapshotCapture::cleanup()
{
    m_capture.reset();
    m_window.reset();
}

QQuickItem *tst_SnapshotCapture::item(const QString &name) const
{
    return m_window->findChild<QQuickItem *>(name);
}

int tst_SnapshotCapture::captureAndWait(QQuickItem *target, const QString &path)
{
    const auto done = [this](int status) { m_statuses.append(status); };
    if (target)
        m_capture->capture(target, path, done);
    else
        m_capture->captureWindow(m_window.get(), path, done);
    if (!QTest::qWaitFor([this] { return !m_statuses.isEmpty(); }, 5000))
        return -1;
    return m_statuses.first();
}

void tst_SnapshotCapture::webViewsDepthFirst()
{
    const QList<QQuickItem *> found = SnapshotCapture::webViews(item(u"page"_qs));
    QCOMPARE(found, (QList<QQuickItem *>{item(u"webA"_qs), item(u"webB"_qs)}));
    QVERIFY(SnapshotCapture::webViews(item(u"plain"_qs)).isEmpty());
    QCOMPARE(SnapshotCapture::webViews(item(u"webB"_qs)), QList<QQuickItem *>{item(u"webB"_qs)});
}

void tst_SnapshotCapture::noWebViewsWrittenAtOnce()
{
    const QString path = m_folder.filePath(u"plain.png"_qs);
    QCOMPARE(captureAndWait(item(u"plain"_qs), path), 0);
    QVERIFY(QFile::exists(path));
    QVERIFY(m_lines.isEmpty());
}

void tst_SnapshotCapture::waitsForEveryWebView()
{
    item(u"webA"_qs)->setProperty("loading", true);
    item(u"webB"_qs)->setProperty("loading", true);
    const QString path = m_folder.filePath(u"two.png"_qs);
    m_capture->capture(item(u"page"_qs), path, [this](int status) { m_statuses.append(status); });
    item(u"webA"_qs)->setProperty("loading", false);
    QTest::qWait(100);
    QVERIFY(m_statuses.isEmpty());
    QVERIFY(!QFile::exists(path));
    item(u"webB"_qs)->setProperty("loading", false);
    QTRY_COMPARE(m_statuses, QList<int>{0});
    QVERIFY(m_lines.isEmpty());
    QVERIFY(QFile::exists(path));
}

// A page that is slow to load (a busy machine) is waited for: a picture of the half-loaded page would
// pass for the finished one.
void tst_SnapshotCapture::webViewNeverReadyKeepsWaiting()
{
    item(u"webB"_qs)->setProperty("loading", true);
    const QString path = m_folder.filePath(u"late.png"_qs);
    m_capture->capture(item(u"page"_qs), path, [this](int status) { m_statuses.append(status); });
    QTest::qWait(500);
    QVERIFY(m_statuses.isEmpty());
    QVERIFY(m_lines.isEmpty());
    QVERIFY(!QFile::exists(path));
    item(u"webB"_qs)->setProperty("loading", false);
    QTRY_COMPARE(m_statuses, QList<int>{0});
    QVERIFY(m_lines.isEmpty());
}

// A drop-down fading in is pictured at its full opacity, never mid-fade; the picture is taken after the
// last running animation ends, however late that is.
void tst_SnapshotCapture::waitsForAnimationsToEnd()
{
    QQuickItem *fader = item(u"fader"_qs);
    QVERIFY(QMetaObject::invokeMethod(fader, "fadeIn"));
    const QString path = m_folder.filePath(u"faded.png"_qs);
    QCOMPARE(captureAndWait(item(u"plain"_qs), path), 0);
    QCOMPARE(fader->opacity(), 1.0);
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    QCOMPARE(QImage(path).pixelColor(int(90 * ratio), int(25 * ratio)), QColor(0x9933cc));
    QVERIFY(m_lines.isEmpty());
}

// The drop-down's panel closed under the capture: a failure that says so, and no picture.
void tst_SnapshotCapture::windowClosedBeforeSettling()
{
    item(u"webA"_qs)->setProperty("loading", true);
    const QString path = m_folder.filePath(u"closed.png"_qs);
    m_capture->capture(item(u"page"_qs), path, [this](int status) { m_statuses.append(status); });
    m_window->hide();
    QTRY_COMPARE(m_statuses, QList<int>{1});
    QCOMPARE(m_lines, QList<QByteArray>{"snapshot: could not write " + path.toUtf8()
                                        + ": the window closed before it was pictured"});
    QVERIFY(!QFile::exists(path));
}

// A palette switch asks for a new page before the engine reports loading it: the view's own word that the
// wanted page is not loaded yet holds the picture back as loading does.
void tst_SnapshotCapture::waitsForTheWantedPage()
{
    item(u"webA"_qs)->setProperty("pageReady", false);
    const QString path = m_folder.filePath(u"switched.png"_qs);
    m_capture->capture(item(u"page"_qs), path, [this](int status) { m_statuses.append(status); });
    QTest::qWait(100);
    QVERIFY(m_statuses.isEmpty());
    item(u"webA"_qs)->setProperty("loading", true);
    item(u"webA"_qs)->setProperty("loading", false);
    QTest::qWait(100);
    QVERIFY(m_statuses.isEmpty());
    item(u"webA"_qs)->setProperty("pageReady", true);
    QTRY_COMPARE(m_statuses, QList<int>{0});
    QVERIFY(m_lines.isEmpty());
}

// A reader in a hidden column is not drawn, so its page never says it is: it must not hold the picture.
void tst_SnapshotCapture::hiddenWebViewIgnored()
{
    item(u"webA"_qs)->setProperty("pageReady", false);
    item(u"webA"_qs)->setVisible(false);
    QCOMPARE(captureAndWait(item(u"page"_qs), m_folder.filePath(u"hidden.png"_qs)), 0);
    QVERIFY(m_lines.isEmpty());
}

void tst_SnapshotCapture::picture()
{
    const qreal ratio = m_window->effectiveDevicePixelRatio();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == u"2")
        QCOMPARE(ratio, 2.0);
    const QString path = m_folder.filePath(u"page.png"_qs);
    QCOMPARE(captureAndWait(item(u"page"_qs), path), 0);

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), (QSize(200, 120) * ratio));
    QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    QCOMPARE(at(5, 5), QColor(0x336699));
    QCOMPARE(at(50, 30), QColor(0xff0000));
    QCOMPARE(at(140, 30), QColor(0x00ff00));

    // A second capture pictures only the item, at its own size.
    const QString plain = m_folder.filePath(u"plain.png"_qs);
    m_statuses.clear();
    m_capture = std::make_unique<SnapshotCapture>([this](const QByteArray &line) { m_lines.append(line); });
    QCOMPARE(captureAndWait(item(u"plain"_qs), plain), 0);
    const QImage part(plain);
    QCOMPARE(part.size(), (QSize(120, 50) * ratio));
    QCOMPARE(part.pixelColor(int(30 * ratio), int(25 * ratio)), QColor(0xffcc00));

    // What a rounded card leaves undrawn stays transparent: the clear notch and the menu bar's corners.
    const QString rounded = m_folder.filePath(u"rounded.png"_qs);
    m_statuses.clear();
    m_capture = std::make_unique<SnapshotCapture>([this](const QByteArray &line) { m_lines.append(line); });
    QCOMPARE(captureAndWait(item(u"rounded"_qs), rounded), 0);
    const QImage card(rounded);
    QVERIFY(card.hasAlphaChannel());
    QCOMPARE(card.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(card.pixelColor(int(40 * ratio), int(25 * ratio)), QColor(Qt::white));
}

void tst_SnapshotCapture::wholeWindow()
{
    const QString path = m_folder.filePath(u"window.png"_qs);
    QCOMPARE(captureAndWait(nullptr, path), 0);
    const QImage image(path);
    QCOMPARE(image.size(), (QSize(200, 120) * m_window->effectiveDevicePixelRatio()));
    QCOMPARE(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
    QCOMPARE(image.pixelColor(2, 2), QColor(0x336699));
}

void tst_SnapshotCapture::existingFileReplaced()
{
    const QString path = m_folder.filePath(u"again.png"_qs);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("not a picture");
    old.close();
    QCOMPARE(captureAndWait(item(u"plain"_qs), path), 0);
    QVERIFY(!QImage(path).isNull());
    QVERIFY(m_lines.isEmpty());
}

void tst_SnapshotCapture::unwritablePath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("folder that does not exist") << u"missing/out.png"_qs;
    QTest::newRow("path that is a folder") << u"folder"_qs;
}

void tst_SnapshotCapture::unwritablePath()
{
    QFETCH(QString, relative);
    QVERIFY(QDir(m_folder.path()).mkpath(u"folder"_qs));
    const QString path = m_folder.filePath(relative);
    QCOMPARE(captureAndWait(item(u"plain"_qs), path), 1);
    QCOMPARE(m_lines.size(), 1);
    const QByteArray prefix = "snapshot: could not write " + path.toUtf8() + ": ";
    QVERIFY2(m_lines.first().startsWith(prefix), m_lines.first().constData());
    QVERIFY(m_lines.first().size() > prefix.size());
    QVERIFY(!QFileInfo(path).isFile());
}

QTEST_MAIN(tst_SnapshotCapture)
#include "tst_SnapshotCapture.moc"
