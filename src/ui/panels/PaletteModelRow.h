#pragma once

#include "MailAddress.h"
#include "MessageSummary.h"
#include "PaletteCommand.h"

#include <QString>

// One row of the command palette: a command, a found message, a person or the list's search.
struct PaletteModelRow {
    enum class Kind { command, message, person, searchAll };
    Kind kind = Kind::command;
    PaletteCommand command;
    MessageSummary message;
    MailAddress person;
    // The search text of the search row.
    QString text;

    // Unique in one row list: "c", "m", "p" or "s" and the command id, message id, address or text.
    QString id() const;
};
