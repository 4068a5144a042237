#pragma once

#include "AccountEngine.h"

#include <QString>

// A map of UIDs as a table row can state it: "INBOX:1,2 Trash:9", folders sorted, each with "@" and its
// UIDVALIDITY when `withValidity`.
QString uidText(const AccountEngine::UIDMap &uids, bool withValidity = false);
