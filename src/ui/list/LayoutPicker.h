#pragma once

#include "MailLayout.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The four window layouts as miniatures to click: which one is chosen, and what choosing one does.
class LayoutPicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    // { layout, title, caption, accessibleName, selected } per layout, in declaration order.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY choicesChanged)

public:
    explicit LayoutPicker(MailStore &store, QObject *parent = nullptr);

    QVariantList choices() const;
    // Applies the layout, also when it is the current one: the wide reader closes, a hidden reader shows.
    Q_INVOKABLE void choose(int layout);

signals:
    void choicesChanged();

private:
    MailStore &m_store;
};
