#pragma once

#include <QString>
#include <QVariant>

#include <functional>

struct AppSettings;

// One field of the settings record that a pane control edits by its name: a switch (bool), a stepper
// or a number drop-down (integer), or a drop-down of an enumeration (its case's position). Adding a
// control for another such field is one row of `all()`. A text field edits a text as typed.
struct SettingsField {
    QString key;
    std::function<QVariant(const AppSettings &)> get;
    std::function<void(AppSettings &, const QVariant &)> set;

    static const QList<SettingsField> &all();
    static const SettingsField *find(QStringView key);
};
