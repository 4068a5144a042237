#include "AppearanceController.h"

#include "AppSettings.h"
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
    const auto found = std::find(all.begin(), all.end(), settings().accentHex);
    return found == all.end() ? -1 : int(found - all.begin());
}

QString AppearanceController::textSizeTitle(int size)
{
    switch (TextSizeChoice(size)) {
    case TextSizeChoice::small:
        return u"Small"_qs;
    case TextSizeChoice::standard:
        return u"Default"_qs;
    case TextSizeChoice::large:
        return u"Large"_qs;
    case TextSizeChoice::extraLarge:
        return u"Extra Large"_qs;
    }
    return {};
}

QString AppearanceController::fontTitle(bool rounded)
{
    return rounded ? u"Rounded"_qs : u"System"_qs;
}

QString AppearanceController::unreadTitle(int style)
{
    switch (UnreadStyle(style)) {
    case UnreadStyle::dot:
        return u"A dot"_qs;
    case UnreadStyle::dotAndHighlight:
        return u"A dot and a highlight"_qs;
    case UnreadStyle::highlightBar:
        return u"A highlight with a dot and a bar"_qs;
    }
    return {};
}

void AppearanceController::setAccent(int hex)
{
    changeSettings([hex](AppSettings &s) { s.accentHex = quint32(hex); });
}

void AppearanceController::attached()
{
    m_layouts = std::make_unique<LayoutPicker>(*store());
}
