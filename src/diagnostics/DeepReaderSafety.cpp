#include "DeepTest.h"

#include "AccountNames.h"
#include "MailStore.h"
#include "OpenReader.h"
#include "ReaderHTML.h"
#include "ReaderPage.h"
#include "TranslateLanguages.h"

#include <algorithm>

namespace {

// A reader starting its browser engine on a loaded machine takes its time; the first page is waited
// for this many tenths of a second.
constexpr int pageWaits = 200;

// The page input from the store, for what the page's markup shows: avatars are grey and icons empty.
// What the user sees of the language pill is checked in the open reader, which builds its own input.
ReaderPageInput readerInput(const MailStore &store, const ReaderPageColors &colors)
{
    ReaderPageInput input;
    input.settings = store.settings();
    input.accounts = store.accounts();
    input.bodies = store.bodies();
    input.colors = colors;
    input.targetLanguageName = store.settings().translateTo;
    input.avatarColors = [](const QString &) { return std::pair(QColor(Qt::gray), QColor(Qt::darkGray)); };
    input.initials = [](const MailAddress &address) { return AccountInitials::of(address.display()); };
    return input;
}

QString pageOf(const MailStore &store, const MessageSummary &message, const ReaderPageColors &colors)
{
    return ReaderPage::build({message}, message, readerInput(store, colors)).html;
}

const MessageSummary *firstMessage(const MailStore &store, const std::function<bool(const MessageSummary &)> &test)
{
    for (const MessageSummary &message : store.messages())
        if (test(message))
            return &message;
    return nullptr;
}

// The language pill of the newest message as the main window's reader shows it. The message is opened
// there and the focus put back afterwards.
QCoro::Task<QString> shownFlag(MailStore &store, QString id)
{
    const std::optional<QString> focused = store.focusedID();
    const QSet<QString> selected = store.selectedIDs();
    OpenReader::mainWindow(store);
    store.open(id);
    for (int wait = 0; wait < pageWaits && !OpenReader::showsLoaded(id); ++wait)
        co_await DeepTest::sleep(0.1);
    const QVariant flag = co_await OpenReader::firstAnswer(
        u"document.querySelector('.msg .langflag')?.textContent ?? null"_qs,
        [](const QVariant &answer) { return answer.typeId() == QMetaType::QString; });
    store.setFocusedID(focused);
    store.setSelectedIDs(selected);
    co_return flag.toString();
}

} // namespace

QCoro::Task<> DeepTest::readerSafety(MailStore &store)
{
    header(u"\nReader safety"_qs);

    QList<const MessageSummary *> newestFirst;
    for (const MessageSummary &message : store.messages())
        newestFirst.append(&message);
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const MessageSummary *a, const MessageSummary *b) { return a->date > b->date; });
    if (!newestFirst.isEmpty()) {
        // Held by value: the store may change while the reader loads.
        const MessageSummary newest = *newestFirst.front();
        const QString flag = TranslateLanguages::language(store.settings().translateTo).flag;
        const QString shown = co_await shownFlag(store, newest.id);
        check(u"The language beside Translate shows its flag"_qs, !flag.isEmpty() && shown == flag);
        const QString page = pageOf(store, newest, ReaderPageColors::light());
        check(u"…and opens the app's own dropdown, not a web one"_qs,
              page.contains(u"FC.langMenu("_qs) && !page.contains(u"<select"_qs));
    }

    const MessageSummary *withCode = firstMessage(store, [](const MessageSummary &m) { return m.code.has_value(); });
    const MessageSummary *withoutCode = withCode ? firstMessage(store, [](const MessageSummary &m) { return !m.code; })
                                                 : nullptr;
    if (withCode && withoutCode) {
        const QString codePage = pageOf(store, *withCode, ReaderPageColors::light());
        const QString plainPage = pageOf(store, *withoutCode, ReaderPageColors::dark());
        const qsizetype tiles = codePage.count(u"class=\"otp-d\""_qs);
        const QString code = *withCode->code;
        const qsizetype expected = code.size() - code.count(u' ') - code.count(u'-');
        check(u"A mail with a sign-in code shows it on its own card"_qs,
              codePage.contains(u"class=\"otp\""_qs) && codePage.contains(u"FC.copyCode("_qs),
              [&] { return withCode->subject; });
        check(u"…a tile for each character"_qs, tiles == expected,
              [&] { return QString::number(tiles) + u" tiles for "_qs + code; });
        check(u"Mail without a code has no code card"_qs, !plainPage.contains(u"class=\"otp\""_qs));
    }

    const QString hostile =
        u"<p>Hi</p><script>alert(1)</script><SCRIPT src=\"https://attacker.example/x.js\"></SCRIPT>\n"
        "<img src=\"x\" onerror=\"alert(2)\"><a href=\"javascript:alert(3)\">click</a><a href=\"JaVaScRiPt:alert(4)\">2</a>\n"
        "<meta http-equiv=\"refresh\" content=\"0;url=https://attacker.example/\"><iframe src=\"https://attacker.example/\"></iframe>\n"
        "<object data=\"x\"></object><embed src=\"x\"><base href=\"https://attacker.example/\"><div onmouseover='steal()'>x</div>\n"
        "<a href=\"https://harmless.example/page\">good link</a>"_qs;
    const QString clean = ReaderHTML::sanitize(hostile).toLower();
    auto containsAny = [&](std::initializer_list<QStringView> texts) {
        return std::any_of(texts.begin(), texts.end(), [&](QStringView text) { return clean.contains(text); });
    };
    check(u"<script> blocks are removed"_qs, !containsAny({u"<script", u"alert(1)"}));
    check(u"onerror / onmouseover handlers are removed"_qs, !containsAny({u"onerror", u"onmouseover"}));
    check(u"javascript: links are neutralised (any case)"_qs, !clean.contains(u"javascript:"));
    check(u"Meta refresh, iframes, objects, embeds and <base> are removed"_qs,
          !containsAny({u"http-equiv", u"<iframe", u"<object", u"<embed", u"<base"}));
    check(u"Ordinary links stay"_qs, clean.contains(u"https://harmless.example/page"));

    // Quoting takes the body from the store, so the inbox message lends its entry to a hostile plain
    // text for one quote and gets it back exactly as it was.
    const MessageSummary *inbox =
        firstMessage(store, [&store](const MessageSummary &m) { return store.role(m) == FolderRole::inbox; });
    if (!inbox)
        co_return;
    const MessageSummary quoted = *inbox;
    const std::optional<MessageBody> kept =
        store.bodies().contains(quoted.id) ? std::optional(store.bodies().value(quoted.id)) : std::nullopt;
    MessageBody plain;
    plain.text = u"Use <script>alert(1)</script> & enjoy"_qs;
    store.setBody(quoted.id, plain);
    const QString quote = store.drafter().quoteHTML(quoted);
    if (kept)
        store.setBody(quoted.id, *kept);
    else
        store.messageBodies().remove(quoted.id);
    check(u"Quoting plain text escapes its < and &"_qs,
          !quote.contains(u"<script>"_qs) && quote.contains(u"&lt;script"_qs), [&] { return quote.left(200); });
}
