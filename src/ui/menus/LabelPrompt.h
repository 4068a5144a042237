#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MailStore;

// Asks for the name of a new label and puts that label on messages. The alert shows while `open`
// is true; the store changes only once it closed with "Add" and a name.
class LabelPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the menus that ask")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    explicit LabelPrompt(MailStore &store, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }

    // Shows the alert for these messages; asking again while it shows retargets it.
    void ask(const QList<QString> &ids);
    // "Add": creates the label, or finds the one of that name in any letter case, and puts it on the
    // messages and their conversations. A name empty after trimming the spaces at its ends does nothing.
    Q_INVOKABLE void add(const QString &name);
    Q_INVOKABLE void cancel();

signals:
    void openChanged();

private:
    void close();

    MailStore &m_store;
    QList<QString> m_ids;
    bool m_open = false;
};
