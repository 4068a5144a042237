#pragma once

#include "AIProvider.h"
#include "AppSettings.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class MailStore;

// The drop-down in the assistant panel's header that switches the AI: its button names the provider in
// use, or asks for one when the chosen one cannot run on this computer; its rows mark which providers still need a key or an address, list the agents found on this
// computer, switch AI off and open the AI settings.
class AIProviderMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the assistant panel")
    // "Gemini", "Off", the custom model's name …; "Choose an AI" while the choice cannot run here.
    Q_PROPERTY(QString label READ label NOTIFY changed)

public:
    // Everything the rows depend on.
    struct Inputs {
        AppSettings settings;
        QSet<AIProvider> savedKeys;
        QMap<AIProvider, QString> installedAgents;
        // Why the on-device model cannot be used; none when it can.
        std::optional<QString> onDeviceUnavailable;
    };
    struct Row {
        enum class Kind { action, header, divider };
        Kind kind = Kind::action;
        QString title;
        QString detail;
        bool checked = false;
        QString icon;
        // The provider a choice switches to; none for headers, the divider and "AI Settings…".
        std::optional<AIProvider> provider;
        // Choosing also opens the AI settings (a provider that still needs a key or an address, and
        // "AI Settings…" itself).
        bool opensSettings = false;

        bool operator==(const Row &) const = default;
    };

    static QString label(const AppSettings &settings, const std::optional<QString> &onDeviceUnavailable);
    static QList<Row> rows(const Inputs &inputs);

    explicit AIProviderMenuModel(MailStore &store, QObject *parent = nullptr);

    QString label() const;
    // The rows as the kit's drop-down takes them, less their actions: choose by index. Loads the saved
    // keys first when they have never been read.
    Q_INVOKABLE QVariantList menuRows();
    // Row `row` of the last `menuRows` was chosen.
    Q_INVOKABLE void choose(int row);
    // The button came on screen: look for the agents again.
    Q_INVOKABLE void refreshAgents();

signals:
    void changed();
    // The saved keys or the installed agents changed: an open drop-down shows stale rows.
    void rowsChanged();

private:
    Inputs inputs() const;

    MailStore &m_store;
    QList<Row> m_rows;
};
