#pragma once

#include "MailLayout.h"
#include "ProviderKind.h"
#include "RailSection.h"
#include "TextSizeChoice.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What the launch arguments of the snapshot mode ask for: the picture's path, the state to stage
// and the scene to show. Pure: reading the same arguments always gives the same plan. Every switch
// is a whole-argument, case-sensitive match; a switch that takes an argument counts as absent when
// it is the last one, and its argument is taken as it is, even when it begins with "--".
struct SnapshotOptions {
    enum class Scene { settings, menuBar, notch, mainWindow };

    static constexpr QSizeF defaultSize{1324, 800};

    // Without it nothing is staged and no picture is taken.
    std::optional<QString> path;
    bool dark = false;
    std::optional<QString> settingsPane;
    bool aiProviderMenu = false;

    bool palette = false;
    std::optional<QString> paletteQuery;
    bool allTab = false;
    bool assistant = false;
    bool activity = false;
    bool summary = false;
    std::optional<QString> selectPrefix;
    // Nothing focused or selected, after "--select": the reading card shows its empty state.
    bool noFocus = false;
    // A folder of the first account that never loaded, chosen while that account's server is down.
    bool unloadedFolder = false;
    bool collapsed = false;
    bool expanded = false;
    bool nestedAccounts = false;
    bool twoGmail = false;
    bool manyAccounts = false;
    // The account rail off, so the sidebar lists the accounts, the tools and its footer itself.
    bool noRail = false;
    // Only a layout's raw value counts; any other text is ignored.
    std::optional<MailLayout> layout;
    // The reader open over the list; in the wide layout unless "--layout" names another.
    bool wideOpen = false;
    // The workspace of that name is chosen, as the workspace menu chooses it.
    std::optional<QString> workspace;
    bool firstAccount = false;
    bool readerHidden = false;
    bool rounded = false;
    bool unreadBar = false;

    bool menuBar = false;
    std::optional<QString> notch;
    bool clear = false;

    std::optional<TextSizeChoice> textSize;
    std::optional<RailSection> rail;
    std::optional<std::int64_t> onboardingPage;
    // The sheet opens whenever the switch has an argument; on no provider when it names none.
    bool addAccount = false;
    std::optional<ProviderKind> addAccountOn;
    // The sheet opens after the window is shown, as a command opens it, so its first control holds
    // the keyboard focus and draws its ring.
    bool keyFocus = false;
    QSizeF size = defaultSize;
    bool window = false;
    bool floatingSidebar = false;
    bool inlineReply = false;
    // The quick reply strip with its suggested replies, which the sample mailbox gives without a model.
    bool suggestions = false;
    // The workspace editor on the chosen workspace (a new one without a workspace), pictured alone.
    bool workspaceEditor = false;
    // The picture menu of the rail's first account, pictured alone.
    bool photoMenu = false;
    // The focused message's source window, pictured alone.
    bool rawSource = false;
    // The context menu of the list's selected row (else its top row), pictured alone.
    bool rowMenu = false;
    // The window's menu tree, opened from its menu button and pictured alone; a value naming one of
    // its menus opens that menu's page.
    std::optional<QString> appMenu;
    // The focused message translated into the target language once its page has loaded.
    bool translated = false;
    bool compose = false;
    // Tab presses into the active window once it has settled (Shift+Tab when negative), so the
    // picture shows where the keyboard is and its focus ring.
    std::int64_t tabs = 0;
    // Drop-downs drawn as on a desktop that cannot blend translucent windows: the card alone.
    bool noCompositor = false;

    static SnapshotOptions read(const QStringList &arguments);

    // Which scene the plan shows: the settings pane first, then the menu bar, then the notch.
    Scene scene() const;
    // Whether the picture can hold a mail page: only the main window pictured as a whole can. A sheet,
    // a drop-down or a window pictured alone cannot, nor can the scenes without the main window.
    bool showsMailPage() const;

    // "WIDTHxHEIGHT": split at every "x", empty pieces dropped, pieces that are no finite number in
    // 1 to 16384 dropped too (a huge size would exhaust memory on the grab); exactly two numbers
    // left give the size, anything else the default.
    static QSizeF parseSize(const QString &text);
    // A decimal integer with an optional sign within 64 bits; 0 for anything else.
    static std::int64_t parsePage(const QString &text);
};
