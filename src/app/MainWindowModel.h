#pragma once

#include "AccountRailModel.h"
#include "ActivityModel.h"
#include "AppCommands.h"
#include "AddAccountController.h"
#include "AssistantPanelModel.h"
#include "DetailCardModel.h"
#include "LabelPrompt.h"
#include "ListCard.h"
#include "MainWindowLayout.h"
#include "MessageExport.h"
#include "PaletteModel.h"
#include "RailPanels.h"
#include "RowMenu.h"
#include "PaneResizer.h"
#include "Palette.h"
#include "ReaderViewCoordinator.h"
#include "ScheduledList.h"
#include "SidebarModel.h"
#include "SmartTabs.h"
#include "TourController.h"
#include "WindowOpening.h"
#include "VIPStrip.h"
#include "WorkspaceMenuModel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class AppAppearance;
class QQuickItem;
class QWindow;
class MailStore;

// What the main window's QML reads and where it sends what the user did: the column rectangles of
// MainWindowLayout, the palette of the current appearance, the pane handles and the window width
// that the store's width rules follow. The reactions of the window to store changes live here too.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Palette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
    Q_PROPERTY(int sidebarMode READ sidebarMode NOTIFY layoutChanged)
    Q_PROPERTY(QRectF rail READ rail NOTIFY layoutChanged)
    Q_PROPERTY(QRectF sidebar READ sidebar NOTIFY layoutChanged)
    Q_PROPERTY(QRectF sidebarHandle READ sidebarHandle NOTIFY layoutChanged)
    Q_PROPERTY(QRectF collapsedRail READ collapsedRail NOTIFY layoutChanged)
    Q_PROPERTY(QRectF content READ content NOTIFY layoutChanged)
    Q_PROPERTY(QRectF list READ list NOTIFY layoutChanged)
    Q_PROPERTY(QRectF listHandle READ listHandle NOTIFY layoutChanged)
    Q_PROPERTY(QRectF detail READ detail NOTIFY layoutChanged)
    Q_PROPERTY(QRectF panel READ panel NOTIFY layoutChanged)
    Q_PROPERTY(QRectF floatingSidebar READ floatingSidebar NOTIFY layoutChanged)
    // Where the palette, assistant and activity cards stand while shown.
    Q_PROPERTY(QRectF paletteOverlay READ paletteOverlay NOTIFY layoutChanged)
    Q_PROPERTY(QRectF assistantOverlay READ assistantOverlay NOTIFY layoutChanged)
    Q_PROPERTY(QRectF activityOverlay READ activityOverlay NOTIFY layoutChanged)
    // The overlays follow the store's flags; the tour stands over the window until it is finished,
    // and while it is shown again from the Help menu.
    Q_PROPERTY(bool paletteOpen READ paletteOpen NOTIFY overlaysChanged)
    Q_PROPERTY(bool assistantOpen READ assistantOpen NOTIFY overlaysChanged)
    Q_PROPERTY(bool activityOpen READ activityOpen NOTIFY overlaysChanged)
    // A new panel each time the assistant opens, gone when it closes; null while closed.
    Q_PROPERTY(AssistantPanelModel *assistant READ assistant NOTIFY overlaysChanged)
    Q_PROPERTY(bool tourOpen READ tourOpen NOTIFY overlaysChanged)
    // A fresh tour each time it is shown, so it opens on the start page; kept while it fades out.
    Q_PROPERTY(TourController *tour READ tour NOTIFY tourChanged)
    // The desktop asks for reduced motion: the tour only fades.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool hasEscapeTarget READ hasEscapeTarget NOTIFY escapeTargetChanged)
    Q_PROPERTY(double minimumWidth READ minimumWidth CONSTANT)
    Q_PROPERTY(double minimumHeight READ minimumHeight CONSTANT)
    // The store's current toast; an empty id when there is none.
    Q_PROPERTY(QString toastID READ toastID NOTIFY toastChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastChanged)
    Q_PROPERTY(QString toastIcon READ toastIcon NOTIFY toastChanged)
    Q_PROPERTY(QString toastActionTitle READ toastActionTitle NOTIFY toastChanged)
    // The full sidebar's rows and actions; it stands beside the account rail while the rail is shown.
    Q_PROPERTY(SidebarModel *sidebarModel READ sidebarModel CONSTANT)
    // The sidebar shown over the list of a narrow window, never beside the account rail.
    Q_PROPERTY(SidebarModel *floatingSidebarModel READ floatingSidebarModel CONSTANT)
    // The account rail's tiles and clicks, and the workspace switch over the sidebar's top bar.
    Q_PROPERTY(AccountRailModel *accountRail READ accountRail CONSTANT)
    Q_PROPERTY(WorkspaceMenuModel *workspaces READ workspaces CONSTANT)
    // [{id, keys}]: the command shortcuts the window listens for.
    Q_PROPERTY(QVariantList shortcuts READ shortcuts CONSTANT)
    // The add-account sheet is shown while the store asks for it, each time on a fresh state. The
    // state outlives the sheet's view by a turn of the event loop, so the view never reads it as null.
    Q_PROPERTY(bool addAccountOpen READ addAccountOpen NOTIFY addAccountChanged)
    Q_PROPERTY(AddAccountController *addAccount READ addAccount NOTIFY addAccountChanged)
    // The message list pane and the parts it shows for some mailboxes.
    Q_PROPERTY(ListCard *listCard READ listCard CONSTANT)
    Q_PROPERTY(SmartTabs *smartTabs READ smartTabs CONSTANT)
    Q_PROPERTY(VIPStrip *vipStrip READ vipStrip CONSTANT)
    Q_PROPERTY(ScheduledList *scheduledList READ scheduledList CONSTANT)
    // The reading card around the focused message.
    Q_PROPERTY(DetailCardModel *detailCard READ detailCard CONSTANT)
    // The prompts of the "Label…" and "Save as EML…" commands.
    Q_PROPERTY(LabelPrompt *labelPrompt READ labelPrompt CONSTANT)
    Q_PROPERTY(MessageExport *messageExport READ messageExport CONSTANT)
    Q_PROPERTY(PaletteModel *commandPalette READ commandPalette CONSTANT)
    Q_PROPERTY(RailPanels *railPanels READ railPanels CONSTANT)
    Q_PROPERTY(ActivityModel *activity READ activity CONSTANT)
    // The message rows' context menu.
    Q_PROPERTY(RowMenu *rowMenu READ rowMenu CONSTANT)
    // The reader in the detail column, showing the focused message.
    Q_PROPERTY(ReaderViewCoordinator *reader READ reader CONSTANT)

public:
    // QML reaches enum values only when they start with a capital.
    enum Handle { SidebarHandle, ListHandle };
    Q_ENUM(Handle)
    enum Overlay { PaletteOverlay, AssistantOverlay, ActivityOverlay };
    Q_ENUM(Overlay)

    // `tourHooks` is what the tours need of the application.
    MainWindowModel(MailStore &store, AppAppearance &appearance, WindowOpening opening = {},
                    TourController::Hooks tourHooks = {}, QObject *parent = nullptr);

    const MainWindowLayout &layout() const { return m_layout; }
    Palette palette() const { return m_palette; }
    bool dark() const { return m_palette.isDark; }
    int sidebarMode() const { return int(m_layout.mode); }
    QRectF rail() const { return m_layout.rail; }
    QRectF sidebar() const { return m_layout.sidebar; }
    QRectF sidebarHandle() const { return m_layout.sidebarHandle; }
    QRectF collapsedRail() const { return m_layout.collapsedRail; }
    QRectF content() const { return m_layout.content; }
    QRectF list() const { return m_layout.list; }
    QRectF listHandle() const { return m_layout.listHandle; }
    QRectF detail() const { return m_layout.detail; }
    QRectF panel() const { return m_layout.panel; }
    QRectF floatingSidebar() const { return m_layout.floatingSidebar; }
    QRectF paletteOverlay() const { return m_layout.palette; }
    QRectF assistantOverlay() const { return m_layout.assistant; }
    QRectF activityOverlay() const { return m_layout.activity; }
    bool paletteOpen() const;
    bool assistantOpen() const;
    AssistantPanelModel *assistant() const { return m_assistant.get(); }
    bool activityOpen() const;
    bool tourOpen() const;
    TourController *tour() const { return m_tour; }
    bool reduceMotion() const;
    QString toastID() const;
    QString toastMessage() const;
    QString toastIcon() const;
    QString toastActionTitle() const;
    SidebarModel *sidebarModel() { return &m_sidebar; }
    SidebarModel *floatingSidebarModel() { return &m_floatingSidebar; }
    AccountRailModel *accountRail() { return &m_accountRail; }
    WorkspaceMenuModel *workspaces() { return &m_workspaces; }
    QVariantList shortcuts() const { return m_commands.shortcuts(); }
    AddAccountController *addAccount() const { return m_addAccount; }
    bool addAccountOpen() const { return m_addAccountOpen; }
    ListCard *listCard() { return &m_listCard; }
    SmartTabs *smartTabs() { return &m_smartTabs; }
    VIPStrip *vipStrip() { return &m_vipStrip; }
    ScheduledList *scheduledList() { return &m_scheduledList; }
    DetailCardModel *detailCard() { return &m_detailCard; }
    LabelPrompt *labelPrompt() { return &m_labelPrompt; }
    MessageExport *messageExport() { return &m_export; }
    RowMenu *rowMenu() { return &m_rowMenu; }
    PaletteModel *commandPalette() { return &m_commandPalette; }
    RailPanels *railPanels() { return &m_railPanels; }
    ActivityModel *activity() { return &m_activity; }
    ReaderViewCoordinator *reader() { return &m_reader; }
    static double minimumWidth() { return MainWindowLayout::minimumSize.width(); }
    static double minimumHeight() { return MainWindowLayout::minimumSize.height(); }

    // Follows the window's size from now on, as the window manager and the user change it.
    void attach(QWindow *window);
    // The window's size changed. The store's width moves only by more than half a point, so a
    // resize that ends where it began changes nothing.
    Q_INVOKABLE void setWindowSize(double width, double height);
    Q_INVOKABLE void dragHandle(MainWindowModel::Handle handle, double translation);
    Q_INVOKABLE void endHandleDrag(MainWindowModel::Handle handle);
    Q_INVOKABLE void resetHandle(MainWindowModel::Handle handle);
    // A click on the scrim behind the floating sidebar.
    Q_INVOKABLE void closeFloatingSidebar();
    // A click on the catcher behind a panel: that panel closes, whatever stands above or below it.
    Q_INVOKABLE void closeOverlay(MainWindowModel::Overlay overlay);
    // The window was shown: synchronisation starts (nothing in a test mode), and the list takes the
    // keyboard, so the arrow keys move through the mail at once.
    Q_INVOKABLE void shown();
    // Escape closes what is on top: the tour shown again from the Help menu, the panel above the
    // others (activity, assistant, palette, in their stacking order), else the floating sidebar.
    // Nothing while the add-account sheet, which takes Escape itself, or the first run's tour is
    // open. False when nothing closed.
    bool hasEscapeTarget() const;
    Q_INVOKABLE bool closeTopmost();
    // The toast's button: its action, then the toast goes. Both act only while `toastID` is still the
    // store's toast, so an Undo that reports itself with a new toast keeps that one on screen.
    Q_INVOKABLE void runToastAction(const QString &toastID);
    Q_INVOKABLE void dismissToast(const QString &toastID);
    // A command's shortcut was pressed; false when the command did nothing (disabled, or the focused
    // text's own).
    Q_INVOKABLE bool runCommand(const QString &id);
    // A command chosen in the menus: what the command leaves to the focused text (undo, redo, delete
    // to the line's start, cut, copy, paste, plain paste, select all) is done to that text.
    void runMenuCommand(const QString &id);
    // The "Quit" command's way out.
    void setQuit(std::function<void()> quit) { m_commands.setQuit(std::move(quit)); }
    // Opens the menu tree below `anchor` (the window's menu button); false when nothing opened.
    Q_INVOKABLE bool openMenu(QQuickItem *anchor);

signals:
    void layoutChanged();
    void paletteChanged();
    void toastChanged();
    void addAccountChanged();
    void tourChanged();
    void reduceMotionChanged();
    void overlaysChanged();
    void escapeTargetChanged();
    // Every time the window is shown, after the store's own start; the shell adds the sync keeper.
    void wasShown();

private:
    // The field, or the editable text area (any text area when `readOnlyToo`), with the keyboard
    // focus; null when it is something else.
    QQuickItem *focusedText(bool readOnlyToo = false) const;
    // Does to the focused text what a command leaves to it; false when no text has the focus.
    bool runTextCommand(const QString &id);
    void storeChanged(MailStore::Property property);
    void dropAccountFocus();
    void relayout();
    void repaint();
    void followAddAccount();
    // Raises the add-account sheet on that provider's form, or on its chooser.
    void openAddAccount(std::optional<ProviderKind> provider);
    void followTour();
    // "Show Welcome Tour": the tour again, at its first page, over a window whose first run is
    // over. The finished first run is left as it is, so the tour can always be left and a restart
    // does not bring it back; on a first run the tour already shows.
    void reopenTour();
    void leaveTour();
    PaneResizer &resizer(Handle handle) { return handle == SidebarHandle ? m_sidebarResizer : m_listResizer; }

    MailStore &m_store;
    AppAppearance &m_appearance;
    PaneResizer m_sidebarResizer;
    PaneResizer m_listResizer;
    QSizeF m_size;
    MainWindowLayout m_layout;
    SidebarModel m_sidebar;
    SidebarModel m_floatingSidebar;
    AccountRailModel m_accountRail;
    WorkspaceMenuModel m_workspaces;
    LabelPrompt m_labelPrompt;
    MessageExport m_export;
    RowMenu m_rowMenu;
    PaletteModel m_commandPalette;
    RailPanels m_railPanels;
    ActivityModel m_activity;
    AppCommands m_commands;
    QPointer<QWindow> m_window;
    ListCard m_listCard;
    SmartTabs m_smartTabs;
    VIPStrip m_vipStrip;
    ScheduledList m_scheduledList;
    DetailCardModel m_detailCard;
    ReaderViewCoordinator m_reader;
    Palette m_palette;
    MailStore::SidebarMode m_lastMode;
    bool m_lastShowRail;
    QPointer<AddAccountController> m_addAccount;
    bool m_addAccountOpen = false;
    std::optional<ProviderKind> m_addAccountOn;
    TourController::Hooks m_tourHooks;
    QPointer<TourController> m_tour;
    bool m_tourShown = false;
    bool m_tourReopened = false;
    // The real accounts when the tour was opened again: one more ends it, as on a first run.
    qsizetype m_realAccountsAtReopen = 0;
    std::unique_ptr<AssistantPanelModel> m_assistant;
};
