/*
 * Builds the settings window offscreen on a fresh store in a temporary folder. Its services are
 * lambdas that answer at once and record what was asked into the fixture's public fields. The
 * helpers drive the window with synthesized mouse and key events and read back focus, the focus
 * ring and pixels. Items are found by object name, and item-local points are mapped to scene
 * coordinates before they are clicked or sampled.
 */
#include "SettingsViewFixture.h"

#include "Dropdown.h"
#include "KitFonts.h"
#include "QmlWarnings.h"
#include "TestPaths.h"
#include "ViewGrab.h"

#include <QTest>
#include <QtTest/qtestkeyboard.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>

namespace {

// Wraps a value that is already known in a task that completes immediately, so the asynchronous AI
// services can answer synchronously.
template <typename T>
QCoro::Task<T> ready(T value)
{
    co_return value;
}

} // namespace

// The settings window's views and the modules they import.
Q_IMPORT_QML_PLUGIN(Wren_KitPlugin)
Q_IMPORT_QML_PLUGIN(Wren_ListPlugin)
Q_IMPORT_QML_PLUGIN(Wren_MenusPlugin)
Q_IMPORT_QML_PLUGIN(Wren_SettingsPlugin)

SettingsViewFixture::SettingsViewFixture()
{
    // QtTest puts its own message handler first once the test functions run, and it passes nothing
    // on: without this the views' warnings would never reach the recorder the tests check.
    QmlWarnings::watch();
    KitFonts::install();
    m_engine.addImportPath(u"qrc:/"_qs);
    // The shared dropdown uses this engine; the destructor detaches it again before m_engine is
    // destroyed.
    Dropdown::shared().setEngine(&m_engine);
    m_store = std::make_unique<MailStore>(m_root.path() + u"/root"_qs);
    SettingsController::Services services;
    services.showMainWindow = [this] { ++mainWindowShown; };
    services.opensAtLogin = [this] { return loginItem; };
    // Every write is appended, even a failing one; with loginFails set, the write returns false
    // and loginItem keeps its old value.
    services.setOpensAtLogin = [this](bool on) {
        loginWrites.append(on);
        if (loginFails)
            return false;
        loginItem = on;
        return true;
    };
    // A provider without a key yields nullopt, not an empty string.
    services.ai.key = [this](AIProvider provider) {
        return ready(aiKeys.contains(provider) ? std::optional(aiKeys.value(provider)) : std::nullopt);
    };
    // A blank or whitespace-only key removes the provider's entry; any other key is stored
    // trimmed, so "  abc " is kept as "abc".
    services.ai.setKey = [this](QString key, AIProvider provider) {
        if (key.trimmed().isEmpty())
            aiKeys.remove(provider);
        else
            aiKeys.insert(provider, key.trimmed());
        return ready(std::optional<QString>());
    };
    // Returns the same aiModels list whatever the provider and key.
    services.ai.listModels = [this](AIProvider, QString, std::optional<QString>) { return ready(aiModels); };
    services.ai.complete = [](QString, QString, AppSettings) { return ready(u"Hello there!"_qs); };
    services.ai.installed = [] { return QMap<AIProvider, QString>{{AIProvider::claudeCode, u"/usr/local/bin/claude"_qs}}; };
    services.ai.checked = [] { return true; };
    services.ai.refresh = [] {};
    services.ai.appleAvailability = [] { return std::optional(u"Apple Intelligence isn't available right now."_qs); };
    services.ai.openURL = [this](const QUrl &url) { openedURLs.append(url); };
    m_settings = std::make_unique<SettingsWindow>(*m_store, m_engine, std::move(services));
}

SettingsViewFixture::~SettingsViewFixture()
{
    // The dropdown is shared beyond this fixture, so it is closed and detached first; the window
    // then goes before the store it was built over.
    Dropdown::shared().close(false);
    Dropdown::shared().setEngine(nullptr);
    m_settings.reset();
    m_store.reset();
}

// Theme and pane are set before the window opens. Returns false if there is no window, it never
// becomes active, or the controller ends up on another pane.
bool SettingsViewFixture::open(const QString &pane, bool dark)
{
    m_settings->controller().setDark(dark);
    m_settings->controller().choose(pane);
    QQuickWindow *window = m_settings->open();
    if (!window || !QTest::qWaitForWindowActive(window))
        return false;
    ViewGrab::drawn(*window);
    return m_settings->controller().pane() == pane;
}

void SettingsViewFixture::close()
{
    m_settings->window()->close();
}

QQuickItem *SettingsViewFixture::item(QStringView name) const
{
    return ViewGrab::named(m_settings->window()->contentItem(), name);
}

// Clicks the item's centre: a 100×30 item at scene (20,40) is clicked at (70,55). A missing or
// hidden item gets no click.
bool SettingsViewFixture::click(QStringView name)
{
    QQuickItem *found = item(name);
    if (!found || !found->isVisible())
        return false;
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint());
    return true;
}

void SettingsViewFixture::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(&window(), Qt::Key(key), modifiers);
}

void SettingsViewFixture::type(const QString &text)
{
    // Each character is sent as its Latin-1 code; characters beyond Latin-1 come out as 0.
    for (const QChar c : text)
        QTest::keyClick(&window(), c.toLatin1());
}

QString SettingsViewFixture::focused() const
{
    // Walks up from the focus item to the nearest ancestor with an object name; returns empty when
    // nothing has focus or no ancestor is named.
    for (QQuickItem *at = m_settings->window()->activeFocusItem(); at; at = at->parentItem()) {
        if (!at->objectName().isEmpty())
            return at->objectName();
    }
    return {};
}

bool SettingsViewFixture::ringShown() const
{
    QQuickItem *at = m_settings->window()->activeFocusItem();
    // The first focusRing child found on the way up decides the answer, even when that ring is
    // hidden.
    for (; at; at = at->parentItem()) {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == u"focusRing")
                return child->isVisible();
        }
    }
    return false;
}

bool SettingsViewFixture::tabTo(QStringView name)
{
    // Gives up after 80 Tab presses plus one final check.
    for (int i = 0; i < 80; ++i) {
        if (focused() == name)
            return true;
        press(Qt::Key_Tab);
    }
    return focused() == name;
}

QColor SettingsViewFixture::fillOf(const QImage &picture, QStringView name, int dx) const
{
    QQuickItem *found = item(name);
    if (!found || !found->isVisible())
        return {};
    // For an item at scene (10,100) with height 20, the default dx of 4 samples (14,110). A
    // missing or hidden item gives an invalid colour.
    return picture.pixelColor(found->mapToScene(QPointF(dx, found->height() / 2)).toPoint());
}

QImage SettingsViewFixture::picture(const QString &name, bool dark)
{
    const QImage picture = ViewGrab::settled(window());
    // For example, name "General" with dark set is written as settings-General.dark.png.
    picture.save(TestSupport::buildFolder() + u"/settings-"_qs + name + (dark ? u".dark.png"_qs : u".light.png"_qs));
    return picture;
}

QColor blended(QColor under, QColor over, double alpha)
{
    // Each channel is mixed linearly and rounded: 0 under 255 at alpha 0.5 gives 127.5, rounded to
    // 128. Input alphas are ignored, and the result is opaque.
    const auto mix = [&](int a, int b) { return int(std::lround(a * (1 - alpha) + b * alpha)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}
