#pragma once

#include "MailStore.h"
#include "SidebarRowData.h"

#include <QTemporaryDir>

#include <memory>

// A store of one real account ("acct-1", Work, noor@fixture.example) with an inbox, a Sent folder,
// an Archive and the custom folders given, no labels, smart folders or sync states, on a private
// folder.
class SidebarFixture {
public:
    explicit SidebarFixture(const QStringList &customFolders = {});

    MailStore &store() { return *m_store; }
    // Adds a message to a folder of acct-1 and gives its id.
    QString addMessage(const QString &rawPath, std::uint32_t uid, bool seen = false);

private:
    QTemporaryDir m_root;
    std::unique_ptr<MailStore> m_store;
};

// A small picture file "face.png" in `folder`, as a user would pick for an account; its path, or
// an empty text when it could not be written.
QString pictureFile(const QTemporaryDir &folder);

// The row with that key, or null.
const SidebarRowData *findRow(const QList<SidebarRowData> &rows, QStringView key);
