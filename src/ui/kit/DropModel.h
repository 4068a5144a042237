#pragma once

#include "DropItem.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// The whole state of one open drop-down: the page stack, the highlight, the type-ahead buffer and
// the flags the panel sets and the card reads. Keys and the pointer change a drop-down only
// through here. Main thread only.
class DropModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the drop-down panel")
    Q_PROPERTY(int highlighted READ highlightedIndex WRITE setHighlightedIndex NOTIFY highlightedChanged)
    Q_PROPERTY(int scrollTarget READ scrollTargetIndex NOTIFY scrollTargetChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY forwardChanged)
    Q_PROPERTY(bool appeared READ appeared WRITE setAppeared NOTIFY appearedChanged)
    Q_PROPERTY(bool closing READ closing WRITE setClosing NOTIFY closingChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    Q_PROPERTY(bool above READ above NOTIFY placementChanged)
    Q_PROPERTY(bool trailing READ trailing NOTIFY placementChanged)
    Q_PROPERTY(double maxHeight READ maxHeight NOTIFY placementChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QVariantList rows READ rowsForView NOTIFY stackChanged)
    Q_PROPERTY(QSizeF pageSize READ pageSize NOTIFY stackChanged)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY stackChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Page {
        QList<DropItem> items;
    };

    DropModel(const QList<DropItem> &rows, double minWidth, const QColor &accent, bool dark,
              QObject *parent = nullptr);

    // The rows of a page as shown: a submenu page gets a back row and a divider above its rows.
    QList<DropItem> rows(const Page &page, int depth) const;
    QList<DropItem> currentRows() const;
    // The page's measured size, the height capped at `maxHeight`; depth 0 is the current page.
    QSizeF size(int depth = 0) const;
    // The widest and the tallest page reachable from the current one (maxima taken separately).
    QSizeF largest() const;

    void move(int step);
    void typeAhead(const QString &text);
    void activate(std::optional<int> index);
    void push(const DropItem &row);
    void pop();
    void openHighlightedSubmenu();

    const QList<Page> &stack() const { return m_stack; }
    int depth() const { return int(m_stack.size()); }
    std::optional<int> highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<int> index);
    std::optional<int> scrollTarget() const { return m_scrollTarget; }
    bool forward() const { return m_forward; }
    bool appeared() const { return m_appeared; }
    void setAppeared(bool value);
    bool closing() const { return m_closing; }
    void setClosing(bool value);
    bool pressed() const { return m_pressed; }
    bool above() const { return m_above; }
    bool trailing() const { return m_trailing; }
    double maxHeight() const { return m_maxHeight; }
    void setPlacement(bool above, bool trailing, double maxHeight);
    double minWidth() const { return m_minWidth; }
    QColor accent() const { return m_accent; }
    bool dark() const { return m_dark; }
    const QString &typed() const { return m_typed; }

    // Called with the chosen action row; the panel closes and then runs the row's action.
    std::function<void(const DropItem &)> pick;
    // Type-ahead's clock; tests give their own.
    Clock clock = [] { return std::chrono::steady_clock::now(); };

    // For the card: rows as plain maps, the current page size and whether the page scrolls.
    QVariantList rowsForView() const;
    QSizeF pageSize() const { return size(); }
    bool scrolls() const;
    int highlightedIndex() const { return m_highlighted.value_or(-1); }
    void setHighlightedIndex(int index) { setHighlighted(index < 0 ? std::nullopt : std::optional<int>(index)); }
    int scrollTargetIndex() const { return m_scrollTarget.value_or(-1); }
    // The card's pointer: a row under the pointer lights when selectable, else clears the highlight.
    Q_INVOKABLE void hover(int index);
    Q_INVOKABLE void leave(int index);
    Q_INVOKABLE void click(int index) { activate(index < 0 ? std::nullopt : std::optional<int>(index)); }

signals:
    void highlightedChanged();
    void scrollTargetChanged();
    void forwardChanged();
    void appearedChanged();
    void closingChanged();
    void pressedChanged();
    void placementChanged();
    void stackChanged();

private:
    std::optional<QString> parentTitle(int depth) const;
    void setScrollTarget(std::optional<int> index);
    void setForward(bool value);
    void measureInto(const QList<DropItem> &items, int depth, const QString &title, QSizeF &best) const;

    QList<Page> m_stack;
    QList<QString> m_titles;
    std::optional<int> m_highlighted;
    std::optional<int> m_scrollTarget;
    bool m_forward = true;
    bool m_appeared = false;
    bool m_closing = false;
    bool m_pressed = false;
    bool m_above = false;
    bool m_trailing = false;
    double m_maxHeight = 520;
    double m_minWidth;
    QColor m_accent;
    bool m_dark;
    QString m_typed;
    std::chrono::steady_clock::time_point m_typedAt{};
};
