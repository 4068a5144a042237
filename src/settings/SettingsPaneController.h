#pragma once

#include "MailStore.h"
#include "SettingsController.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

struct AppSettings;

// What every pane's rules share: the frame that made the pane (its store and services), one signal
// for any change of the store data the pane shows, and writes of the settings one field at a time.
// A pane's controller is made by the pane's view, so its state goes when another pane is chosen.
class SettingsPaneController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(SettingsController *frame READ frame WRITE setFrame NOTIFY frameChanged)
    // The fields controls edit by name (see SettingsField), as they stand.
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)

public:
    using QObject::QObject;

    SettingsController *frame() const { return m_frame; }
    void setFrame(SettingsController *frame);

    QVariantMap values() const;
    // Writes one field as one settings change; an unknown name writes nothing.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);

signals:
    void frameChanged();
    // The store data the pane shows changed (the settings, or what `reads` names).
    void changed();

protected:
    // Null until the view hands over the frame.
    MailStore *store() const { return m_frame ? &m_frame->store() : nullptr; }
    // The settings as they stand, defaults before the frame is set.
    const AppSettings &settings() const;
    void changeSettings(const std::function<void(AppSettings &)> &change) const;
    // The store properties besides the settings whose change redraws the pane.
    virtual bool reads(MailStore::Property property) const;
    // Runs once when the frame is set: the state a pane reads from outside the store when it is built.
    virtual void attached() {}

private:
    QPointer<SettingsController> m_frame;
};
