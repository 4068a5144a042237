/*
 * Lists, for the Shortcuts pane, the commands that have keyboard shortcuts. Once the frame is
 * attached, it creates the label prompt and message export objects the command table needs.
 * Because `reads` answers true for every property, any store change re-emits `changed`, and the
 * list is rebuilt.
 */
#include "ShortcutsController.h"

#include "CaseTitle.h"
#include "CommandKeys.h"
#include "LabelPrompt.h"
#include "MessageExport.h"
#include "PaletteCommands.h"
#include "ShortcutScheme.h"

ShortcutsController::ShortcutsController(QObject *parent)
    : SettingsPaneController(parent)
{
}

ShortcutsController::~ShortcutsController() = default;

void ShortcutsController::attached()
{
    // Runs only after the frame is set, so `store()` is non-null here.
    m_labelPrompt = std::make_unique<LabelPrompt>(*store());
    m_messageExport = std::make_unique<MessageExport>(*store());
}

bool ShortcutsController::reads(MailStore::Property) const
{
    return true;
}

QVariantList ShortcutsController::shortcuts() const
{
    QVariantList lines;
    // The list is empty until `attached` has run. Checking `m_labelPrompt` also covers
    // `m_messageExport`, which is made right after it.
    if (!store() || !m_labelPrompt)
        return lines;
    for (const PaletteCommand &command : PaletteCommands::all(*store(), *m_labelPrompt, *m_messageExport)) {
        // Commands without a shortcut are left out.
        if (command.shortcut.isEmpty())
            continue;
        lines.append(QVariantMap{{u"id"_qs, command.id},
                                 {u"title"_qs, command.title},
                                 {u"keys"_qs, CommandKeys::text(command.shortcut)}});
    }
    return lines;
}

QString ShortcutsController::schemeTitle(int scheme)
{
    return caseTitle<ShortcutScheme>(scheme, {u"Wrenfield's", u"Gmail's"});
}
