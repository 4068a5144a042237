#pragma once

#include <QString>

// What an instruction typed about the open message asks for, decided by fixed expressions so that a
// plain question never reaches reply drafting and automated mail is answered without a model.
namespace AIInstruction {

struct Route {
    // "Reply saying …", "Tell them …": always drafting.
    bool directive = false;
    // "Do I need to reply?"
    bool replyNeedQuestion = false;
    // A reply-need question, or a question about this message.
    bool question = false;
    // "Write a reply", "reply to this email": a reply with nothing more said.
    bool plainReplyRequest = false;
};

// Trimmed, lower-cased, runs of letters and digits joined by single blanks.
QString normalised(const QString &instruction);
Route route(const QString &instruction);
// Whether the text speaks of the open message ("this email", "is mail", "isme"), in any letter case.
bool asksAboutOpenMessage(const QString &text);

} // namespace AIInstruction
