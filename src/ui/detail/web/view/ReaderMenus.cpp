/*
 * Builds the rows of the reader's language and address drop-downs as DropItem lists. Each row's
 * action captures what it needs by value. The address actions reach the store through a weak
 * pointer, so a row chosen after the store is gone does nothing.
 */
#include "ReaderMenus.h"

#include "MailStore.h"
#include "TranslateLanguages.h"
#include "UnicodeText.h"

#include <QPointer>

namespace ReaderMenus {

QList<DropItem> languageRows(const QString &currentCode, std::function<void(const TranslateLanguage &)> pick)
{
    // The check compares against the code that TranslateLanguages::language resolves currentCode
    // to, not against the raw string.
    const QString current = TranslateLanguages::language(currentCode).code;
    QList<DropItem> rows{DropItem::header(u"Translate into"_qs)};
    for (const TranslateLanguage &language : TranslateLanguages::all()) {
        DropItem row;
        row.title = language.name;
        if (language.native != language.name)
            row.detail = language.native;
        row.glyph = DropItem::Glyph::flag(language.flag);
        row.checked = language.code == current;
        // The language is captured by value, so each row hands its own language to pick, whatever
        // the loop variable later holds.
        row.action = [pick, language] { pick(language); };
        rows.append(row);
    }
    return rows;
}

QList<DropItem> addressRows(const MailAddress &address, MailStore &store, std::function<void(const QString &)> copy)
{
    // The menu can outlive a store that closes while it is open.
    const QPointer<MailStore> target(&store);
    const QString email = address.email;
    const auto action = [](const QString &title, const QString &icon, std::function<void()> run) {
        DropItem row;
        row.title = title;
        row.glyph = DropItem::Glyph::icon(icon);
        row.action = std::move(run);
        return row;
    };
    // VIPs are matched on the lowercased address, so a mixed-case email still finds its entry. The
    // row's title is fixed when the menu is built.
    const bool vip = store.vips().contains(UnicodeText::qtLowered(email));
    DropItem block = action(u"Block "_qs + address.display(), u"user-block-01"_qs, [target, email] {
        if (target)
            target->organiser().blockSender(email, false);
    });
    // The block row is flagged destructive, and the list ends with it after a divider.
    block.destructive = true;
    return {
        DropItem::header(email),
        action(u"Copy Address"_qs, u"copy-01"_qs, [copy, email] { copy(email); }),
        action(u"Copy Name and Address"_qs, u"user"_qs,
               [copy, email, name = address.name] { copy(name.isEmpty() ? email : name + u" <"_qs + email + u'>'); }),
        DropItem::divider(),
        action(u"New Message"_qs, u"mail-add-01"_qs,
               [target, plain = address.plain()] {
                   // Once the store is gone, the pointer is null and choosing the row does
                   // nothing.
                   if (target)
                       target->compose(ComposeRequest::Kind::new_, std::nullopt, plain);
               }),
        action(u"Search Mail from "_qs + address.firstName(), u"search-01"_qs,
               [target, email] {
                   if (target)
                       target->setSearchText(u"from:"_qs + email);
               }),
        action(vip ? u"Remove from VIPs"_qs : u"Add to VIPs"_qs, u"star"_qs,
               [target, email] {
                   if (target)
                       target->organiser().toggleVIP(email);
               }),
        DropItem::divider(),
        block,
    };
}

} // namespace ReaderMenus
