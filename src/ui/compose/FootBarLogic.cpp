/*
 * Mirrors the current composer model's assistant prompt, working flag, guidance, reminder flag and
 * placeholder into QML properties, and builds the signature and template menus. refresh, the
 * SessionBinding override, copies each value from the model into its cached field through announce
 * with that field's change signal. The setters write to the model only, so the cached properties
 * follow on the next refresh. Each menu-building call records what its rows stand for, so the
 * matching choose call acts on the list as it was last shown.
 */
#include "FootBarLogic.h"

#include "ComposerModel.h"
#include "MailStore.h"
#include "UnicodeText.h"

#include <QVariantMap>

FootBarLogic::FootBarLogic(QObject *parent) : SessionBinding(parent) {}

void FootBarLogic::refresh()
{
    const std::shared_ptr<ComposerModel> composer = model();
    // With no model, every property falls back to an empty string or false.
    announce(m_aiPrompt, composer ? composer->aiPrompt() : QString(), &FootBarLogic::aiPromptChanged);
    announce(m_aiWorking, composer && composer->aiWorking(), &FootBarLogic::aiWorkingChanged);
    announce(m_aiGuidance, composer ? composer->aiGuidance().value_or(QString()) : QString(),
             &FootBarLogic::aiGuidanceChanged);
    announce(m_remindIfNoReply, composer && composer->remindIfNoReply(), &FootBarLogic::remindIfNoReplyChanged);
    announce(m_placeholder, placeholder(), &FootBarLogic::placeholderChanged);
}

QString FootBarLogic::placeholder() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    if (!composer || !composer->isReply())
        return u"Draft with AI: say what the email should say, then Return"_qs;
    // A body holding only whitespace, as UnicodeText trims it, counts as empty and gets the first
    // reply prompt.
    return UnicodeText::trimmed(composer->userText()).isEmpty() ? u"Describe a reply or ask if one is needed"_qs
                                                             : u"How should AI revise this reply?"_qs;
}

void FootBarLogic::setAIPrompt(const QString &prompt)
{
    // The model is left alone when the value is unchanged; the property itself changes only when
    // refresh next copies it back.
    if (const std::shared_ptr<ComposerModel> composer = model();
        composer && composer->aiPrompt() != prompt)
        composer->setAIPrompt(prompt);
}

void FootBarLogic::setRemindIfNoReply(bool remind)
{
    if (const std::shared_ptr<ComposerModel> composer = model();
        composer && composer->remindIfNoReply() != remind)
        composer->setRemindIfNoReply(remind);
}

void FootBarLogic::runAI()
{
    if (const std::shared_ptr<ComposerModel> composer = model())
        composer->runAI();
}

void FootBarLogic::fixGrammar()
{
    if (const std::shared_ptr<ComposerModel> composer = model())
        composer->fixGrammar();
}

QVariantList FootBarLogic::signatureRows()
{
    // The recorded rows are cleared first, so with no model a later chooseSignature finds every
    // index out of range and does nothing.
    m_signatureRows.clear();
    const std::shared_ptr<ComposerModel> composer = model();
    if (!composer)
        return {};
    QVariantList rows;
    // Each row appends to both lists in the same order, so row i of the menu is
    // m_signatureRows[i].
    const auto row = [&](const QString &title, const std::optional<QString> &id) {
        m_signatureRows.append(id);
        rows.append(QVariantMap{{u"title"_qs, title}, {u"checked"_qs, composer->signatureID() == id}});
    };
    // "None" is always row 0 with no id, and it is checked when the model has no signature.
    row(u"None"_qs, std::nullopt);
    for (const Signature &signature : composer->store().signatures())
        row(signature.name, signature.id);
    return rows;
}

void FootBarLogic::chooseSignature(int index)
{
    const std::shared_ptr<ComposerModel> composer = model();
    // The index is checked against the list the menu was built from, so a store change after the
    // menu opened cannot shift which signature a row means.
    if (composer && index >= 0 && index < m_signatureRows.size())
        composer->switchSignature(m_signatureRows.at(index));
}

QVariantList FootBarLogic::templateRows()
{
    m_templateRows.clear();
    const std::shared_ptr<ComposerModel> composer = model();
    if (!composer)
        return {};
    // The templates are kept as the menu showed them, and chooseTemplate inserts that copy.
    m_templateRows = composer->store().templates();
    // The placeholder row is disabled and m_templateRows is empty, so choosing it does nothing.
    if (m_templateRows.isEmpty())
        return {QVariantMap{{u"title"_qs, u"No templates yet"_qs}, {u"enabled"_qs, false}}};
    QVariantList rows;
    for (const Template &saved : std::as_const(m_templateRows))
        rows.append(QVariantMap{{u"title"_qs, saved.name}, {u"icon"_qs, u"bookmark-02"_qs}});
    return rows;
}

void FootBarLogic::chooseTemplate(int index)
{
    const std::shared_ptr<ComposerModel> composer = model();
    if (composer && index >= 0 && index < m_templateRows.size())
        composer->insertTemplate(m_templateRows.at(index));
}
