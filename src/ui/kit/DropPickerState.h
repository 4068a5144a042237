#pragma once

#include <QJSValue>
#include <optional>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// What the DropPicker view shows and does: the current value's title and mark for its label, and
// the rows, built only when the drop-down opens. The value functions come from QML; a function
// left unset, or one that gives an empty text, gives none.
class DropPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A list of groups, each a list of values, in order.
    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY labelChanged)
    Q_PROPERTY(QVariant selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QJSValue titleOf READ titleOf WRITE setTitleOf NOTIFY labelChanged)
    Q_PROPERTY(QJSValue detailOf READ detailOf WRITE setDetailOf)
    Q_PROPERTY(QJSValue flagOf READ flagOf WRITE setFlagOf NOTIFY labelChanged)
    // Gives an AIProvider raw value ("openAI") or nothing.
    Q_PROPERTY(QJSValue providerOf READ providerOf WRITE setProviderOf NOTIFY labelChanged)
    Q_PROPERTY(QString title READ title NOTIFY labelChanged)
    Q_PROPERTY(QString flag READ flag NOTIFY labelChanged)
    // The current value's provider mark, "" for none; it wins over the flag.
    Q_PROPERTY(QString provider READ provider NOTIFY labelChanged)
    // The AI provider picker opens by itself for the snapshot mode's picture.
    Q_PROPERTY(bool opensForSnapshot READ opensForSnapshot NOTIFY labelChanged)

public:
    using QObject::QObject;

    QVariantList groups() const { return m_groups; }
    void setGroups(const QVariantList &groups);
    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant &value);
    QJSValue titleOf() const { return m_titleOf; }
    void setTitleOf(const QJSValue &function);
    QJSValue detailOf() const { return m_detailOf; }
    // Read only when the drop-down opens.
    void setDetailOf(const QJSValue &function) { m_detailOf = function; }
    QJSValue flagOf() const { return m_flagOf; }
    void setFlagOf(const QJSValue &function);
    QJSValue providerOf() const { return m_providerOf; }
    void setProviderOf(const QJSValue &function);

    QString title() const;
    QString flag() const;
    QString provider() const;
    bool opensForSnapshot() const;

    // Opens the drop-down at `label`, leading-aligned and at least as wide as it; false when
    // nothing opened (disabled, or not in a window).
    Q_INVOKABLE bool open(QQuickItem *label);

signals:
    void labelChanged();
    void selectionChanged();
    // A row was chosen; `selection` already holds the value.
    void chosen(const QVariant &value);

private:
    std::optional<QString> text(const QJSValue &function, const QVariant &value) const;

    QVariantList m_groups;
    QVariant m_selection;
    QJSValue m_titleOf, m_detailOf, m_flagOf, m_providerOf;
};
