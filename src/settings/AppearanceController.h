#pragma once

#include "LayoutPicker.h"
#include "SettingsPaneController.h"

#include <QVariantList>

#include <memory>

// The Appearance pane's rules: the appearance segments, the accent swatches and which one is ringed,
// the drop-downs' titles and the layout miniatures.
class AppearanceController : public SettingsPaneController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList appearances READ appearances CONSTANT)
    // [{hex, colour}] in their order.
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)
    // The position of the swatch of the stored accent; -1 when none is.
    Q_PROPERTY(int ringedSwatch READ ringedSwatch NOTIFY changed)
    Q_PROPERTY(LayoutPicker *layouts READ layouts NOTIFY frameChanged)

public:
    explicit AppearanceController(QObject *parent = nullptr);
    ~AppearanceController() override;

    static const std::array<quint32, 9> &accentSwatches();
    // The stored names with the first letter capitalised, in the order of the cases.
    static QStringList appearances();
    static QVariantList swatches();
    int ringedSwatch() const;
    LayoutPicker *layouts() const { return m_layouts.get(); }

    Q_INVOKABLE static QString textSizeTitle(int size);
    Q_INVOKABLE static QString fontTitle(bool rounded);
    Q_INVOKABLE static QString unreadTitle(int style);
    // Writes the accent alone: the custom colours stay as they are.
    Q_INVOKABLE void setAccent(int hex);

protected:
    void attached() override;

private:
    std::unique_ptr<LayoutPicker> m_layouts;
};
