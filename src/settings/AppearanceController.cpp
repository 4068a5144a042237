/*
 * Backs the Appearance pane. The appearance names, accent swatches and drop-down titles come from
 * fixed tables. The ringed swatch reads the settings that the base controller holds, and setAccent
 * writes through them. The layout picker is created only on attach, so layouts() gives null until
 * a store has been attached.
 */
#include "AppearanceController.h"

#include "AppSettings.h"
#include "CaseTitle.h"
#include "Palette.h"

AppearanceController::AppearanceController(QObject *parent) : SettingsPaneController(parent) {}

AppearanceController::~AppearanceController() = default;

const std::array<quint32, 9> &AppearanceController::accentSwatches()
{
    static constexpr std::array<quint32, 9> swatches{0x007AFF, 0x8B5CF6, 0xEC4899, 0xEF4444, 0xF97316,
                                                     0xEAB308, 0x22C55E, 0x14B8A6, 0x6B7280};
    return swatches;
}

QStringList AppearanceController::appearances()
{
    QStringList names;
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::system}) {
        QString name = rawValue(mode);
        // Only the first character is upper-cased; the rest keeps the stored spelling.
        name[0] = name[0].toUpper();
        names.append(name);
    }
    return names;
}

QVariantList AppearanceController::swatches()
{
    QVariantList list;
    for (const quint32 hex : accentSwatches())
        list.append(QVariantMap{{u"hex"_qs, int(hex)}, {u"colour"_qs, colorFromHex(hex)}});
    return list;
}

int AppearanceController::ringedSwatch() const
{
    const auto &all = accentSwatches();
    // This is an exact match on the stored accent, so a custom colour that is not in the table
    // rings no swatch.
    const auto found = std::find(all.begin(), all.end(), settings().accentHex);
    return found == all.end() ? -1 : int(found - all.begin());
}

QString AppearanceController::textSizeTitle(int size)
{
    return caseTitle<TextSizeChoice>(size, {u"Small", u"Default", u"Large", u"Extra Large"});
}

QString AppearanceController::fontTitle(bool rounded)
{
    return rounded ? u"Rounded"_qs : u"System"_qs;
}

QString AppearanceController::unreadTitle(int style)
{
    return caseTitle<UnreadStyle>(style, {u"A dot", u"A dot and a highlight", u"A highlight with a dot and a bar"});
}

void AppearanceController::setAccent(int hex)
{
    changeSettings([hex](AppSettings &s) { s.accentHex = quint32(hex); });
}

void AppearanceController::attached()
{
    // A new picker is built on each attach for the current store, and the unique_ptr destroys the
    // previous one.
    m_layouts = std::make_unique<LayoutPicker>(*store());
}
