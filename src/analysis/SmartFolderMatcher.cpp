/*
 * Tests a message against the rules of a smart folder. Each rule folds its value through
 * SearchText, builds the chosen message text, folds that too, and compares by contains,
 * not-contains or equality. `matches` combines the rules with all or any semantics and stops at
 * the first rule that settles the answer.
 */
#include "SmartFolderMatcher.h"

#include "SearchText.h"

namespace {

// `value` must arrive already folded; only `text` is folded here, so equality compares two folded
// strings.
bool cmp(QStringView text, SmartRule::Op op, const QString &value)
{
    const QString folded = SearchText::fold(text);
    switch (op) {
    case SmartRule::Op::contains:
        return SearchText::contains(folded, value);
    case SmartRule::Op::notContains:
        return !SearchText::contains(folded, value);
    case SmartRule::Op::equals:
        return folded == value;
    }
    return false;
}

QString person(const MailAddress &address)
{
    // Name and address are joined by a space, so one rule can match either of them.
    return address.name + u' ' + address.email;
}

bool rule(const SmartRule &rule, const MessageSummary &message, const MailStoreView &store)
{
    const QString value = SearchText::fold(rule.value);
    switch (rule.field) {
    case SmartRule::Field::from:
        return cmp(person(message.from), rule.op, value);
    case SmartRule::Field::to: {
        QStringList recipients;
        for (const MailAddress &address : message.to)
            recipients << person(address);
        // All recipients form one string, so contains holds if any recipient matches, and
        // notContains holds only if none does.
        return cmp(recipients.join(u' '), rule.op, value);
    }
    case SmartRule::Field::subject:
        return cmp(message.subject, rule.op, value);
    case SmartRule::Field::anyText:
        return cmp(QStringList{message.subject, message.preview, message.from.name, message.from.email}.join(u' '),
                   rule.op, value);
    case SmartRule::Field::label: {
        QStringList names;
        for (const QString &id : message.labelIDs) {
            if (const MailLabel *label = store.label(id))
                names << label->name;
        }
        // Store labels whose ids the store doesn't know are skipped; provider label names are
        // added as they are.
        names << message.gmailLabels;
        // For labels, notContains means no name equals the value exactly, while contains matches a
        // substring of any name; a value "work" is excluded by a label "Work" but not by
        // "Homework", which contains still matches.
        if (rule.op == SmartRule::Op::notContains) {
            for (const QString &name : names) {
                if (SearchText::fold(name) == value)
                    return false;
            }
            return true;
        }
        for (const QString &name : names) {
            if (SearchText::contains(SearchText::fold(name), value))
                return true;
        }
        return false;
    }
    case SmartRule::Field::account: {
        const Account *account = store.account(message.accountID);
        // A message whose account the store doesn't know compares as an empty name.
        return cmp(account ? account->name : QString(), rule.op, value);
    }
    // These flag fields ignore the rule's operator and value.
    case SmartRule::Field::hasAttachment:
        return message.hasAttachments;
    case SmartRule::Field::unread:
        return !message.seen;
    case SmartRule::Field::starred:
        return message.flagged;
    case SmartRule::Field::category: {
        const QString category = rawValue(message.category);
        // The raw category is compared whole, never as a substring; every operator but notContains
        // means equality.
        return rule.op == SmartRule::Op::notContains ? category != value : category == value;
    }
    }
    return false;
}

} // namespace

namespace SmartFolderMatcher {

bool matches(const MessageSummary &message, const SmartFolder &folder, const MailStoreView &store)
{
    // Without this check an all-rules folder with no rules would match every message through the
    // final return.
    if (folder.rules.isEmpty())
        return false;
    for (const SmartRule &each : folder.rules) {
        const bool holds = rule(each, message, store);
        if (folder.matchAll && !holds)
            return false;
        if (!folder.matchAll && holds)
            return true;
    }
    // With matchAll the loop has returned false at the first failing rule, so reaching here means
    // all held; without it no rule held, so the answer is false.
    return folder.matchAll;
}

} // namespace SmartFolderMatcher
