#pragma once

#include "MailLabel.h"
#include "Note.h"
#include "Signature.h"
#include "SmartFolder.h"
#include "Template.h"
#include "Workspace.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

// What the user made and keeps across starts: labels, smart folders, workspaces, VIPs, templates,
// signatures, notes, and the senders already written to or heard from. The root saves and loads them with
// the rest of the state file.
//
// Invariants:
// - a setter stores its value on every call and tells its field through the outlet exactly once when the
//   value differs from the one held, never when it is equal; a sender added in place is always told;
// - every assignment of what the lists read moves the data they cache, changed or not: labels, smart folders,
//   VIPs and workspaces; the workspaces move the look-ups first, as they decide which accounts are in scope.
class UserCollections {
public:
    enum class Field { labels, smartFolders, workspaces, vips, templates, signatures, notes, knownSenders, count };

    struct Outlet {
        std::function<void(Field)> changed;
        std::function<void()> dataMoved;
        std::function<void()> lookupsMoved;
    };

    explicit UserCollections(Outlet outlet);

    const QList<MailLabel> &labels() const { return m_labels; }
    void setLabels(QList<MailLabel> value);
    const QList<SmartFolder> &smartFolders() const { return m_smartFolders; }
    void setSmartFolders(QList<SmartFolder> value);
    const QList<Workspace> &workspaces() const { return m_workspaces; }
    void setWorkspaces(QList<Workspace> value);
    const QList<QString> &vips() const { return m_vips; }
    void setVips(QList<QString> value);
    const QList<Template> &templates() const { return m_templates; }
    void setTemplates(QList<Template> value);
    const QList<Signature> &signatures() const { return m_signatures; }
    void setSignatures(QList<Signature> value);
    const QList<Note> &notes() const { return m_notes; }
    void setNotes(QList<Note> value);
    const QSet<QString> &knownSenders() const { return m_knownSenders; }
    void setKnownSenders(QSet<QString> value);
    // In place, without a copy of the set: the set grows with every correspondent.
    void addKnownSender(const QString &address);

private:
    Outlet m_outlet;
    QList<MailLabel> m_labels;
    QList<SmartFolder> m_smartFolders;
    QList<Workspace> m_workspaces;
    QList<QString> m_vips;
    QList<Template> m_templates;
    QList<Signature> m_signatures;
    QList<Note> m_notes;
    QSet<QString> m_knownSenders;
};
