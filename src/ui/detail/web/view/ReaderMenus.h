#pragma once

#include "DropItem.h"
#include "MailAddress.h"
#include "TranslateLanguage.h"

#include <QList>
#include <QString>

#include <functional>

class MailStore;

// The rows of the two drop-downs the reader page asks for: the target language of the Translate pill, and
// what can be done with a sender's or recipient's address. Built when the menu opens, so the checked
// language and the VIP row show the state of that moment.
namespace ReaderMenus {

// "Translate into", then every target language once with its flag, its own name as detail where it
// differs, and the current one (`currentCode`) checked; choosing a row hands its language to `pick`.
QList<DropItem> languageRows(const QString &currentCode, std::function<void(const TranslateLanguage &)> pick);

// Copy, write to, search, VIP and block rows for `address`; `copy` puts text on the clipboard.
QList<DropItem> addressRows(const MailAddress &address, MailStore &store, std::function<void(const QString &)> copy);

} // namespace ReaderMenus
