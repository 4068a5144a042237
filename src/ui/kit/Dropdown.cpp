#include "Dropdown.h"

#include "DropMetrics.h"
#include "GlobalPointer.h"
#include "MailStore.h"
#include "Palette.h"
#include "WindowCompositing.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

namespace {

// The closing animation, and the pause that lets a chosen row's highlight be seen.
constexpr int closeMs = 100;
constexpr int chosenMs = 70;

QRectF visibleFrame(const QRectF &anchor, QWindow *from)
{
    QScreen *screen = from ? from->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(anchor.topLeft().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
}

bool typeable(const QString &text)
{
    return !text.isEmpty()
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber() || c == u' '; });
}

} // namespace

Dropdown &Dropdown::shared()
{
    static Dropdown instance;
    return instance;
}

Dropdown::Dropdown() : m_keepOpen(QCoreApplication::arguments().contains(u"--keep-dropdowns-open"_qs))
{
    accent = [] { return colorFromHex(MailStore::shared().settings().accentHex); };
    // The panel is a window of its own and inherits no appearance from the one it opens from; the
    // platform's palette stands in for the desktop's scheme only when the setting follows it.
    dark = [] {
        const bool platformDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
        return Palette::forSettings(MailStore::shared().settings(), platformDark).isDark;
    };
    buttonHeld = &GlobalPointer::buttonHeld;
    translucent = &WindowCompositing::active;
}

Dropdown::~Dropdown() = default;

QWindow *Dropdown::panel() const
{
    return m_panel.get();
}

void Dropdown::show(const QList<DropItem> &rows, const QRectF &anchor, QWindow *from, double minWidth,
                    DropPlacement::Alignment alignment, std::function<void()> onClose)
{
    close(false);
    const QList<DropItem> tidied = DropItem::tidy(rows);
    if (tidied.isEmpty() || !m_engine)
        return;
    const QRectF frame = visibleFrame(anchor, from);
    auto model = std::make_unique<DropModel>(tidied, minWidth, accent(), dark());
    const DropPlacement::Side side =
        DropPlacement::side(anchor, frame, DropMetrics::size(model->currentRows(), minWidth).height());
    model->setPlacement(side.above, false, side.maxHeight);
    const bool trailing = DropPlacement::trailing(anchor, frame, model->size().width(), alignment);
    model->setPlacement(side.above, trailing, side.maxHeight);
    const bool shadowed = translucent();
    const double margin = shadowed ? DropPlacement::margin : 0;
    const QRectF rect = DropPlacement::panel(anchor, frame, model->largest(), side.above, trailing)
                            .adjusted(DropPlacement::margin - margin, DropPlacement::margin - margin,
                                      margin - DropPlacement::margin, margin - DropPlacement::margin);

    auto view = std::make_unique<QQuickView>(m_engine, nullptr);
    view->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // An opaque window gets a visual without alpha, which no desktop draws black.
    view->setColor(shadowed ? QColor(Qt::transparent) : QColor(Qt::gray));
    if (from)
        view->setTransientParent(from);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties({{u"dropModel"_qs, QVariant::fromValue(model.get())},
                                {u"margin"_qs, margin},
                                {u"shadowed"_qs, shadowed}});
    view->setSource(QUrl(u"qrc:/Wren/Kit/DropPanel.qml"_qs));

    model->pick = [this](const DropItem &row) { finish(row); };
    m_model = std::move(model);
    m_panel = std::move(view);
    m_panelFrame = rect;
    m_margin = margin;
    if (shadowed)
        m_panel->setGeometry(rect.toAlignedRect());
    else
        connect(m_model.get(), &DropModel::stackChanged, this, &Dropdown::fitPanelToCard);
    fitPanelToCard();
    m_anchorWindow = from;
    m_onClose = std::move(onClose);
    m_panel->show();
    qApp->installEventFilter(this);
    m_model->setAppeared(true);
}

void Dropdown::close(bool animated, std::function<void()> then)
{
    if (!m_panel || !m_model) {
        if (then)
            then();
        return;
    }
    qApp->removeEventFilter(this);
    // The panel's bindings read the model: the panel is destroyed first.
    struct Closing {
        std::unique_ptr<DropModel> model;
        std::unique_ptr<QQuickView> panel;
    };
    const auto closing = std::make_shared<Closing>(Closing{std::move(m_model), std::move(m_panel)});
    DropModel *model = closing->model.get();
    disconnect(model, nullptr, this, nullptr);
    auto onClose = std::exchange(m_onClose, {});
    m_anchorWindow = nullptr;
    const auto finishClose = [closing, onClose = std::move(onClose), then = std::move(then)] {
        closing->panel->hide();
        if (onClose)
            onClose();
        if (then)
            then();
    };
    if (!animated) {
        finishClose();
        return;
    }
    model->setClosing(true);
    QTimer::singleShot(closeMs, this, finishClose);
}

void Dropdown::finish(const DropItem &row)
{
    // Each choice in the short pause schedules its own close; a close that finds nothing open
    // just runs its action.
    QTimer::singleShot(chosenMs, this, [this, action = row.action] { close(true, action); });
}

QRectF Dropdown::cardRect() const
{
    const QSizeF s = m_model->size();
    const double x = m_model->trailing() ? m_panelFrame.width() - m_margin - s.width() : m_margin;
    const double y = m_model->above() ? m_panelFrame.height() - m_margin - s.height() : m_margin;
    return {QPointF(x, y), s};
}

void Dropdown::fitPanelToCard()
{
    if (!m_model || !m_panel || m_margin > 0)
        return;
    m_panel->setGeometry(cardRect().translated(m_panelFrame.topLeft()).toAlignedRect());
}

bool Dropdown::cardContains(QWindow *window, QPointF position) const
{
    if (!m_model || window != m_panel.get())
        return false;
    const QRectF card = cardRect();
    // The panel without a margin is the card and stands where the card stands.
    return (m_margin > 0 ? card : QRectF(QPointF(0, 0), card.size())).contains(position);
}

bool Dropdown::key(int keyCode, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!m_model)
        return false;
    // The platform's command key is Control here.
    if (modifiers & Qt::ControlModifier) {
        close(false);
        return false;
    }
    DropModel &model = *m_model;
    switch (keyCode) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        model.activate(model.highlighted());
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break;
    case Qt::Key_Escape:
        if (model.depth() == 1)
            close(true);
        else
            model.pop();
        break;
    case Qt::Key_Left: model.pop(); break;
    case Qt::Key_Right: model.openHighlightedSubmenu(); break;
    case Qt::Key_Down: model.move(+1); break;
    case Qt::Key_Up: model.move(-1); break;
    case Qt::Key_Home:
        model.setHighlighted(std::nullopt);
        model.move(+1);
        break;
    case Qt::Key_End:
        model.setHighlighted(std::nullopt);
        model.move(-1);
        break;
    default:
        if (typeable(text))
            model.typeAhead(text);
        break;
    }
    return true;
}

bool Dropdown::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_model)
        return false;
    // Each event reaches the filter once per receiver; act on the window-level delivery only. The
    // receiver is looked at only for the events acted on: the filter also sees events of objects that
    // are being torn down, whose type can no longer be asked.
    const auto windowOf = [watched] { return qobject_cast<QWindow *>(watched); };
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!windowOf())
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        return key(keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
    }
    case QEvent::ShortcutOverride: {
        // The drop-down takes every key but Control ones; a shortcut of the window under it would
        // otherwise act first (Escape closing a window with its drop-down). Claiming the override
        // sends the key on as a key press.
        if (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier)
            return false;
        event->accept();
        return true;
    }
    case QEvent::KeyRelease:
        return windowOf() != nullptr;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        QWindow *window = windowOf();
        if (!window)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (cardContains(window, mouse->position()))
            return false;
        close(true);
        return true;
    }
    case QEvent::Wheel: {
        QWindow *window = windowOf();
        if (window && window != m_panel.get())
            close(true);
        return false;
    }
    case QEvent::ApplicationStateChange:
        // A click in another application closes with the animation, a plain deactivation without.
        if (!m_keepOpen
            && static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive)
            close(buttonHeld());
        return false;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::Close:
        if (!m_keepOpen && m_anchorWindow && watched == m_anchorWindow.data())
            close(false);
        return false;
    default:
        return false;
    }
}
