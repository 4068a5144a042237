#pragma once

#include "DropItem.h"
#include "LabelPrompt.h"
#include "MessageExport.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class MailStore;


// The context menu of message rows, acting on the rows' ids (the whole selection when the clicked row
// is part of it). Titles that follow a state read the first message alone, while every action takes
// all the ids. The rows are built from the store each time the menu opens; the menu keeps nothing.
class RowMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(LabelPrompt *labelPrompt READ labelPrompt CONSTANT)
    Q_PROPERTY(MessageExport *messageExport READ messageExport CONSTANT)

public:
    explicit RowMenu(MailStore &store, QObject *parent = nullptr);

    LabelPrompt *labelPrompt() { return &m_labelPrompt; }
    MessageExport *messageExport() { return &m_export; }

    QList<DropItem> items(const QList<QString> &ids);
    // Opens the menu at (x, y) of `over`; false when nothing opened (no window).
    Q_INVOKABLE bool open(const QStringList &ids, QQuickItem *over, double x, double y);

private:
    MailStore &m_store;
    LabelPrompt m_labelPrompt;
    MessageExport m_export;
};
