#include "AIInstruction.h"

#include "Regex.h"
#include "UnicodeText.h"

#include <array>

namespace {

enum Expression { directive, replyNeed, aboutThisMessage, questionWord, plainReply };

// Each expression is searched anywhere in its subject; the subjects are lower-case already, except the
// trimmed instruction, for which `aboutThisMessage` carries its own case flag.
bool found(Expression which, const QString &subject)
{
    static const std::array<Regex, 5> expressions{
        Regex(uR"(^(please )?(?:(ask|tell)(?! me\b)|say|write|draft|reply|respond|send|mention|confirm)\b)"_qs),
        Regex(uR"(\b(do|did|does|should|must|can)\b.{0,55}\b(reply|respond|response|answer)\b|\b(reply|response|answer)\b.{0,25}\b(required|needed|necessary|expected)\b|\b(need|necessary|required) (a |to )?(reply|response|respond)\b|\b(reply|jawab|response)\b.{0,35}\b(karna|dena|zaroori|zaruri|chahiye|kya|padega)\b|\bkya\b.{0,40}\b(reply|jawab|response)\b)"_qs),
        Regex(uR"((?i)\b(this|open|current|selected)\s+(e-?mail|message|thread|conversation)\b|\b(is|iss)\s+(mail|email|message|thread)\b|\bisme\b)"_qs),
        Regex(uR"(^(please )?(what|who|where|when|why|how|is|does|kya|kab|kitn[aei])\b)"_qs),
        Regex(uR"(^(please )?(?:(?:write|draft|make|suggest|compose|generate|give)(?: me)? (?:an? |the )?(?:email )?(?:reply|response)(?: (?:to|for) (?:this|that|the)(?: (?:email|mail|message))?)?|(?:reply|respond)(?: to (?:this|that|the email|them|it)(?: (?:email|mail|message))?)?|(?:iska |is mail ka )?(?:reply|jawab) (?:do|likho|batao|karo))$)"_qs),
    };
    return expressions[which].contains(subject);
}

} // namespace

QString AIInstruction::normalised(const QString &instruction)
{
    const QString lowered = UnicodeText::trimmed(instruction).toLower();
    QStringList runs;
    QString run;
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        if (i < lowered.size() && lowered[i].isLetterOrNumber()) {
            run += lowered[i];
            continue;
        }
        if (!run.isEmpty())
            runs << run;
        run.clear();
    }
    return runs.join(u' ');
}

bool AIInstruction::asksAboutOpenMessage(const QString &text)
{
    return found(aboutThisMessage, text);
}

AIInstruction::Route AIInstruction::route(const QString &instruction)
{
    const QString plain = normalised(instruction);
    Route route;
    route.directive = found(directive, plain);
    route.replyNeedQuestion = !route.directive && found(replyNeed, plain);
    route.question = route.replyNeedQuestion
        || (found(aboutThisMessage, UnicodeText::trimmed(instruction)) && found(questionWord, plain));
    route.plainReplyRequest = found(plainReply, plain);
    return route;
}
