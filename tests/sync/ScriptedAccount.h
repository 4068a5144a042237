#pragma once

#include "MailStore.h"

#include <QTemporaryDir>

// A store on a private root with one password account "acc" of a scripted server on 127.0.0.1
// (plain text), its inbox already listed: a first pass goes straight to STATUS.
struct ScriptedAccount {
    explicit ScriptedAccount(quint16 port);

    QTemporaryDir root;
    MailStore store;
};
