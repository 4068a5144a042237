/*
 * Backs a QML picker. The label's title, flag and provider come from QML functions applied to the
 * current selection, and the drop-down's rows are built through DropPicker only when open is
 * called. Each setter that can change the label emits labelChanged, so QML rereads title, flag,
 * provider and opensForSnapshot. The functions run in the JS engine this object belongs to, so
 * without one every text is empty.
 */
#include "DropPickerState.h"

#include "DropMenu.h"
#include "DropPicker.h"
#include "TestModes.h"

#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>

void DropPickerState::setGroups(const QVariantList &groups)
{
    m_groups = groups;
    emit labelChanged();
}

void DropPickerState::setSelection(const QVariant &value)
{
    // An equal value emits nothing, so writing back the current selection causes no rebinding.
    if (m_selection == value)
        return;
    m_selection = value;
    emit selectionChanged();
    emit labelChanged();
}

void DropPickerState::setTitleOf(const QJSValue &function)
{
    m_titleOf = function;
    emit labelChanged();
}

void DropPickerState::setFlagOf(const QJSValue &function)
{
    m_flagOf = function;
    emit labelChanged();
}

void DropPickerState::setProviderOf(const QJSValue &function)
{
    m_providerOf = function;
    emit labelChanged();
}

std::optional<QString> DropPickerState::text(const QJSValue &function, const QVariant &value) const
{
    QJSEngine *engine = qjsEngine(this);
    if (!function.isCallable() || !engine)
        return std::nullopt;
    const QJSValue result = QJSValue(function).call({engine->toScriptValue(value)});
    // A function that throws returns an error value, which is treated as no answer like undefined
    // or null.
    if (result.isUndefined() || result.isNull() || result.isError())
        return std::nullopt;
    QString string = result.toString();
    if (string.isEmpty())
        return std::nullopt;
    return string;
}

QString DropPickerState::title() const
{
    return text(m_titleOf, m_selection).value_or(QString());
}

QString DropPickerState::flag() const
{
    // Asking provider() first keeps the flag empty whenever a mark shows, so the label never shows
    // both.
    return provider().isEmpty() ? text(m_flagOf, m_selection).value_or(QString()) : QString();
}

QString DropPickerState::provider() const
{
    const auto raw = text(m_providerOf, m_selection);
    // A text that is not a known AIProvider raw value gives no mark, and then the flag may show
    // instead.
    return raw && enumFromRawValue<AIProvider>(*raw) ? *raw : QString();
}

bool DropPickerState::opensForSnapshot() const
{
    // The AI provider picker is the one that marks its values with providers, whatever it shows now.
    return m_providerOf.isCallable() && Snapshot::showsAIProviderMenu();
}

bool DropPickerState::open(QQuickItem *label)
{
    DropPicker::Options options;
    options.title = [this](const QVariant &value) { return text(m_titleOf, value).value_or(QString()); };
    options.detail = [this](const QVariant &value) { return text(m_detailOf, value); };
    options.flag = [this](const QVariant &value) { return text(m_flagOf, value); };
    options.aiProvider = [this](const QVariant &value) -> std::optional<AIProvider> {
        const auto raw = text(m_providerOf, value);
        return raw ? enumFromRawValue<AIProvider>(*raw) : std::nullopt;
    };
    QList<QVariantList> groups;
    // A group that does not convert to a list becomes empty, yet DropPicker still puts a divider
    // before it.
    for (const QVariant &group : std::as_const(m_groups))
        groups.append(group.toList());
    // The rows outlive neither this object nor a later open: a row's action holds a guard.
    const QPointer<DropPickerState> self(this);
    // The builder captures groups and options by reference, so it is only valid while open is
    // running.
    const auto rows = [&] {
        return DropPicker::rows(groups, m_selection, options, [self](const QVariant &value) {
            if (!self)
                return;
            self->setSelection(value);
            emit self->chosen(value);
        });
    };
    return DropMenu::open(label, rows, 0, true, DropPlacement::Alignment::leading);
}
