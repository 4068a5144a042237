/*
 * Base behaviour shared by pane controllers: binding to the frame controller, forwarding store
 * changes as one `changed` signal, and reading or writing settings fields by key. Setting the
 * frame rewires the store connection, calls the subclass's `attached` hook, and then announces the
 * new frame and the changed data.
 */
#include "SettingsPaneController.h"

#include "AppSettings.h"
#include "SettingsField.h"

void SettingsPaneController::setFrame(SettingsController *frame)
{
    // The same frame again causes no reconnect and no signals.
    if (m_frame == frame)
        return;
    // Drops every connection from the old store to this object, so the previous frame's store no
    // longer reaches the pane.
    if (m_frame)
        disconnect(&m_frame->store(), nullptr, this, nullptr);
    m_frame = frame;
    if (frame) {
        connect(&frame->store(), &MailStore::changed, this, [this](MailStore::Property property) {
            if (property == MailStore::Property::settings || reads(property))
                emit changed();
        });
        // Called after `m_frame` is set and the connection made, so an override can use `store()`.
        attached();
    }
    emit frameChanged();
    emit changed();
}

const AppSettings &SettingsPaneController::settings() const
{
    // A default-built record shared by all panes while no frame is set, so callers always get a
    // valid reference.
    static const AppSettings defaults;
    return m_frame ? m_frame->store().settings() : defaults;
}

void SettingsPaneController::changeSettings(const std::function<void(AppSettings &)> &change) const
{
    if (MailStore *target = store())
        target->changeSettings(change);
}

bool SettingsPaneController::reads(MailStore::Property) const
{
    return false;
}

QVariantMap SettingsPaneController::values() const
{
    QVariantMap values;
    const AppSettings &current = settings();
    for (const SettingsField &field : SettingsField::all())
        values.insert(field.key, field.get(current));
    return values;
}

void SettingsPaneController::setValue(const QString &key, const QVariant &value)
{
    // Each call is one settings change, so setting two fields in a row makes two changes.
    if (const SettingsField *field = SettingsField::find(key))
        changeSettings([field, &value](AppSettings &s) { field->set(s, value); });
}
