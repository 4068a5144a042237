#pragma once

#include "ListRowModel.h"
#include "MailStore.h"
#include "StoreClock.h"

#include <QObject>
#include <QColor>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>

// The message-list pane's state and rules: what the pane shows, what a click, a key, a drag or a menu
// does, the header's texts and the edit bar. Everything shown is read from the store and every action is
// a store operation; the pane keeps only its edit mode, the range anchor, its focus and scroll flags.
class ListCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(ListRowModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY paneChanged)
    Q_PROPERTY(bool listFocused READ listFocused WRITE setListFocused NOTIFY paneChanged)
    Q_PROPERTY(bool scrolling READ scrolling WRITE setScrolling NOTIFY paneChanged)
    // "rows", "scheduled" or "empty".
    Q_PROPERTY(QString content READ content NOTIFY storeChanged)
    Q_PROPERTY(bool showSmartTabs READ showSmartTabs NOTIFY storeChanged)
    Q_PROPERTY(bool showVIPStrip READ showVIPStrip NOTIFY storeChanged)
    Q_PROPERTY(QString title READ title NOTIFY storeChanged)
    // The filter chip's text; empty while no filter is on.
    Q_PROPERTY(QString filterTitle READ filterTitle NOTIFY storeChanged)
    Q_PROPERTY(QStringList subtitleParts READ subtitleParts NOTIFY storeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY storeChanged)
    Q_PROPERTY(bool searchActive READ searchActive NOTIFY storeChanged)
    // The search field's text: the search as typed, else the prompt.
    Q_PROPERTY(QString searchShown READ searchShown NOTIFY storeChanged)
    Q_PROPERTY(QString editAllTitle READ editAllTitle NOTIFY storeChanged)
    Q_PROPERTY(bool twoRowHeader READ twoRowHeader NOTIFY storeChanged)
    Q_PROPERTY(bool readerButton READ readerButton NOTIFY storeChanged)
    Q_PROPERTY(bool showSidebarButton READ showSidebarButton NOTIFY storeChanged)
    // The filter menu: { title, kind ("header", "action", "divider"), checked, icon, symbol } per row.
    Q_PROPERTY(QVariantList filterMenu READ filterMenu NOTIFY storeChanged)
    Q_PROPERTY(QString focusedID READ focusedID NOTIFY storeChanged)
    // { title, icon, hint, vipHint } of the empty list.
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY storeChanged)
    // The rows' layout: one line each in the wide window layout, else stacked, short in compact mode.
    Q_PROPERTY(bool wide READ wide NOTIFY storeChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY storeChanged)
    // The factor of the chosen text size.
    Q_PROPERTY(double textScale READ textScale NOTIFY storeChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY storeChanged)

public:
    // Older mail asked of a folder's engine each time the last row comes into view.
    static constexpr int olderBatch = 100;
    // Rows shown while the store still works out a whole list: more than a tall window holds.
    static constexpr int firstRows = 100;

    explicit ListCard(MailStore &store, std::shared_ptr<StoreClock> clock = StoreClock::system(),
                      QObject *parent = nullptr);

    ListRowModel *rows() { return &m_rows; }
    bool editMode() const { return m_editMode; }
    void setEditMode(bool on);
    bool listFocused() const { return m_listFocused; }
    void setListFocused(bool focused);
    bool scrolling() const { return m_scrolling; }
    void setScrolling(bool scrolling);
    const std::optional<QString> &anchorID() const { return m_anchorID; }

    QString content() const;
    bool showSmartTabs() const;
    bool showVIPStrip() const;
    QString title() const { return m_store.mailboxTitles().listTitle(); }
    QString filterTitle() const;
    QStringList subtitleParts() const;
    bool busy() const;
    bool searchActive() const { return m_store.navigation().searchActive(); }
    QString searchShown() const;
    QString editAllTitle() const;
    bool twoRowHeader() const;
    bool readerButton() const;
    bool showSidebarButton() const;
    QVariantList filterMenu() const;
    QString focusedID() const { return m_store.focusedID().value_or(QString()); }
    QVariantMap emptyState() const;
    // Why the folder shown, never loaded, could not be loaded now; nothing while that is not so.
    std::optional<QString> loadFailure() const;
    bool wide() const { return m_store.windowColumns().isWide(); }
    bool compact() const { return m_store.settings().compactMode; }
    double textScale() const;
    QColor highlightColor() const { return QColor::fromRgb(QRgb(m_store.settings().accentHex)); }

    // A single click on a row with the modifier keys held at that moment (Qt::KeyboardModifiers).
    Q_INVOKABLE void click(const QString &id, int modifiers);
    // A key press while the list has the focus; false lets it go on to the window and the menus.
    Q_INVOKABLE bool key(int key, const QString &text, int modifiers);
    // The single-key shortcuts of the gmail scheme; false when the key is not one of them.
    bool gmailKey(const QString &text, Qt::KeyboardModifiers modifiers);
    // Message ids joined by line feeds: the selection when the row is in it, else the row, widened to
    // whole conversations.
    Q_INVOKABLE QString dragPayload(const QString &id) const;
    // How many messages the drag picture claims.
    Q_INVOKABLE int dragCount(const QString &id) const;
    // "3 messages", or the subject of the one dragged.
    Q_INVOKABLE QString dragLabel(const QString &id) const;
    Q_INVOKABLE QStringList menuTargets(const QString &id) const;
    // A row came into view; the last one asks for older mail.
    Q_INVOKABLE void rowShown(int index);
    Q_INVOKABLE void loadOlder();
    // (account id, raw path) of every folder the list is showing.
    QList<std::pair<QString, QString>> visibleFolders() const;

    // A row's own buttons, each on the row's newest message.
    Q_INVOKABLE void unstar(const QString &id);
    // Read when any of the conversation is unread, else unread.
    Q_INVOKABLE void toggleRead(const QString &id);
    Q_INVOKABLE void toggleNeedsReply(const QString &id);
    Q_INVOKABLE void trashMessage(const QString &id);
    Q_INVOKABLE void archiveMessage(const QString &id);
    // Until the same time of day tomorrow.
    Q_INVOKABLE void snoozeUntilTomorrow(const QString &id);
    // The code chip: copies the message's sign-in code, or opens its sign-in link when that is a web
    // link the reader would open too. False when nothing happened.
    Q_INVOKABLE bool copyCode(const QString &id);
    Q_INVOKABLE bool openLink(const QString &id);
    // The link the chip opens, or an empty URL when it would open none.
    static QUrl signInLink(const QString &text);

    // Header.
    Q_INVOKABLE void toggleEditMode();
    Q_INVOKABLE void chooseFilter(int filter);
    Q_INVOKABLE void filterMenuChosen(int row);
    Q_INVOKABLE void checkMail();
    Q_INVOKABLE void showReader();
    Q_INVOKABLE void showSidebar();
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void clearSearch();
    // Edit bar.
    Q_INVOKABLE void selectAllOrNone();
    Q_INVOKABLE void markSelectionRead();
    Q_INVOKABLE void archiveSelection();
    Q_INVOKABLE void deleteSelection();
    Q_INVOKABLE void editDone();

    // The calendar of the day boundaries and the date texts; the user's unless a test sets its own.
    void setCalendar(LocaleCalendar calendar);

    // Brings the rows up to date with the store; the store's changes call it once per event-loop turn.
    void refresh();

signals:
    void paneChanged();
    void storeChanged();
    // The view scrolls until the row is visible: at once for arrow keys, animated when the focus moved.
    void scrollTo(int index, bool animated);

private:
    QList<QString> selectedList() const;
    void scheduleRefresh();
    // The rows shown are the store's rows and only the focus or the selection moved: the flags of the rows
    // whose highlight changed, and of the rows above them (their line), are brought up to date alone.
    void moveHighlight(const std::optional<QString> &focus, const QSet<QString> &selected);
    // Only the store's changes to the rows since the ones shown are followed, with the highlight brought up to
    // date; false when they are not known, nothing then having been changed but rows a full refresh puts right.
    bool replayEdits(const QList<ListItem> &items, const std::optional<QString> &focus, const QSet<QString> &selected);
    // Every row anew, with its highlight, section and line.
    void setRows(const QList<ListItem> &items, const QList<DaySection> &sections, const std::optional<QString> &focus,
                 const QSet<QString> &selected);
    // The first rows of the list while the store works the whole list out; false when it has none to give.
    bool showFirstRows();
    // Notes the highlight shown; a focus that moved is scrolled to.
    void showHighlight(const std::optional<QString> &focus, const QSet<QString> &selected);

    MailStore &m_store;
    std::shared_ptr<StoreClock> m_clock;
    LocaleCalendar m_calendar;
    ListRowModel m_rows;
    bool m_editMode = false;
    std::optional<QString> m_anchorID;
    bool m_listFocused = false;
    bool m_scrolling = false;
    bool m_refreshQueued = false;
    std::int64_t m_shownRev = -1;
    std::int64_t m_shownMark = -1;
    std::optional<QString> m_shownFocus;
    QSet<QString> m_shownSelection;
    std::optional<std::int64_t> m_shownDay;
    StoreClock::Wake m_midnight;
};
