/*
 * Turns the snapshot launch arguments into a SnapshotOptions plan. `read` fills each field from
 * whether a switch is present or from the text after it, checking numbers through `parseSize` and
 * `parsePage`. `scene` picks a single scene by fixed precedence, and `showsMailPage` builds on
 * that choice.
 */
#include "SnapshotOptions.h"

#include "EnumCases.h"
#include "TestModes.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest side a picture may ask for: a 16384-point square is already a gigabyte at scale 2.
constexpr double maxSide = 16384;
// More presses than any window has controls only loop round its focus chain.
constexpr std::int64_t maxTabs = 200;

} // namespace

SnapshotOptions SnapshotOptions::read(const QStringList &arguments)
{
    // Matches whole arguments only, so "--dark=1" does not count as "--dark".
    const auto present = [&](QStringView name) { return arguments.contains(name); };
    const auto value = [&](QStringView name) { return TestModes::valueAfter(arguments, name); };

    SnapshotOptions o;
    o.path = value(u"--snapshot");
    o.dark = present(u"--dark");
    o.settingsPane = value(u"--settings");
    o.aiProviderMenu = present(u"--ai-provider-menu");
    o.palette = present(u"--palette");
    o.paletteQuery = value(u"--palette-query");
    o.allTab = present(u"--all-tab");
    o.assistant = present(u"--assistant");
    o.activity = present(u"--activity");
    o.summary = present(u"--summary");
    o.selectPrefix = value(u"--select");
    o.noFocus = present(u"--no-focus");
    o.unloadedFolder = present(u"--unloaded-folder");
    o.collapsed = present(u"--collapsed");
    o.expanded = present(u"--expanded");
    o.nestedAccounts = present(u"--nested-accounts");
    o.twoGmail = present(u"--two-gmail");
    o.manyAccounts = present(u"--many-accounts");
    o.noRail = present(u"--no-rail");
    if (const auto layout = value(u"--layout"))
        o.layout = enumFromRawValue<MailLayout>(*layout);
    o.wideOpen = present(u"--wide-open");
    // The reader covers the list only in the wide layout; elsewhere the switch would stage nothing.
    if (o.wideOpen && !o.layout)
        o.layout = MailLayout::wide;
    o.workspace = value(u"--workspace");
    o.firstAccount = present(u"--first-account");
    o.readerHidden = present(u"--reader-hidden");
    o.rounded = present(u"--rounded");
    o.unreadBar = present(u"--unread-bar");
    o.menuBar = present(u"--menubar");
    o.notch = value(u"--notch");
    o.clear = present(u"--clear");
    if (const auto text = value(u"--text"))
        o.textSize = enumFromRawValue<TextSizeChoice>(*text);
    if (const auto rail = value(u"--rail"))
        o.rail = enumFromRawValue<RailSection>(*rail);
    // Text that is not a plain integer still sets the page, to 0, rather than leaving it unset.
    if (const auto page = value(u"--onboarding"))
        o.onboardingPage = parsePage(*page);
    // The switch alone opens the sheet; the provider is only what the text converts to.
    if (const auto provider = value(u"--add-account")) {
        o.addAccount = true;
        o.addAccountOn = enumFromRawValue<ProviderKind>(*provider);
    }
    o.keyFocus = present(u"--key-focus");
    if (const auto size = value(u"--size"))
        o.size = parseSize(*size);
    o.window = present(u"--window");
    o.floatingSidebar = present(u"--floating-sidebar");
    o.inlineReply = present(u"--inline-reply");
    o.suggestions = present(u"--suggestions");
    o.translated = present(u"--translated");
    o.workspaceEditor = present(u"--workspace-editor");
    o.photoMenu = present(u"--photo-menu");
    o.rawSource = present(u"--raw-source");
    o.rowMenu = present(u"--row-menu");
    o.appMenu = value(u"--app-menu");
    o.compose = present(u"--compose");
    o.noCompositor = present(u"--no-compositor");
    // Out-of-range counts are capped rather than refused: "500" gives 200 presses and "-3" gives
    // three Shift+Tab presses. Text that is not a number gives 0, so no keys are pressed.
    if (const auto tabs = value(u"--tabs"))
        o.tabs = std::clamp<std::int64_t>(parsePage(*tabs), -maxTabs, maxTabs);
    return o;
}

SnapshotOptions::Scene SnapshotOptions::scene() const
{
    // Only one scene is shown, so when two switches are given the earlier check wins: "--settings"
    // together with "--menubar" shows settings.
    if (settingsPane)
        return Scene::settings;
    if (menuBar)
        return Scene::menuBar;
    if (notch)
        return Scene::notch;
    return Scene::mainWindow;
}

bool SnapshotOptions::showsMailPage() const
{
    if (scene() != Scene::mainWindow)
        return false;
    // "--window" pictures the whole main window even when a sheet or a drop-down is also staged.
    // Without it, any of these switches means the picture is not a mail page. `appMenu` counts
    // once the switch is present, whatever menu it names.
    return window || !(addAccount || workspaceEditor || photoMenu || rowMenu || appMenu || rawSource);
}

QSizeF SnapshotOptions::parseSize(const QString &text)
{
    QList<double> numbers;
    // "800x600" gives two numbers. "800x" keeps only one and "1x2x3" gives three, so both fall
    // back to the default size.
    for (const QString &piece : text.split(u'x', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = piece.toDouble(&ok);
        // The finiteness test rejects the infinity and NaN values that the conversion can produce.
        if (ok && std::isfinite(number) && number >= 1 && number <= maxSide)
            numbers.append(number);
    }
    if (numbers.size() != 2)
        return defaultSize;
    return {numbers.at(0), numbers.at(1)};
}

std::int64_t SnapshotOptions::parsePage(const QString &text)
{
    // toLongLong would also take surrounding spaces; the page is a sign and digits only.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only ASCII digits are allowed, with an optional sign in the first place. A lone "+" or
        // an empty string gets past this loop but fails the conversion below.
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'+' || c == u'-')))
            return 0;
    }
    bool ok = false;
    // A number too large for 64 bits fails here with ok false, so it gives 0.
    const qlonglong page = text.toLongLong(&ok, 10);
    return ok ? page : 0;
}
