#pragma once

#include "ContactsModel.h"
#include "NotesModel.h"
#include "TemplatesModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class MailStore;

// The panel of the rail's section in place of the mail columns. Each time a section is entered its
// panel is made anew, so a search, a choice or an open editor never outlives a visit.
class RailPanels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // The panel of the section shown; null for the others.
    Q_PROPERTY(ContactsModel *contacts READ contacts NOTIFY sectionChanged)
    Q_PROPERTY(NotesModel *notes READ notes NOTIFY sectionChanged)
    Q_PROPERTY(TemplatesModel *templates READ templates NOTIFY sectionChanged)
    // The list card is as wide as the mail list.
    Q_PROPERTY(double listWidth READ listWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool sidebarHidden READ sidebarHidden NOTIFY layoutChanged)

public:
    explicit RailPanels(MailStore &store, QObject *parent = nullptr);

    ContactsModel *contacts() const { return m_contacts; }
    NotesModel *notes() const { return m_notes; }
    TemplatesModel *templates() const { return m_templates; }
    double listWidth() const { return m_listWidth; }
    bool sidebarHidden() const { return m_sidebarHidden; }

    Q_INVOKABLE void showSidebar();

signals:
    void sectionChanged();
    void layoutChanged();

private:
    void follow();
    void measure();

    MailStore &m_store;
    // Children of this object; the one of the section shown, the others null.
    ContactsModel *m_contacts = nullptr;
    NotesModel *m_notes = nullptr;
    TemplatesModel *m_templates = nullptr;
    double m_listWidth = 0;
    bool m_sidebarHidden = false;
};
