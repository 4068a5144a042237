/*
 * Builds the reader's HTML page for a mail thread. build walks the thread and has Builder write an
 * expanded or collapsed section for each message, each named by a token ("m0", "m1", …) that
 * page.tokens maps back to the message id. Every inline handler is written through Builder::on,
 * which records its source so that policy can list each source's SHA-256 hash beside a fresh nonce
 * in the page's Content-Security-Policy. Mail bodies go into sandboxed srcdoc iframes after
 * ReaderHTML filtering, optional tracker stripping and cid rewriting. restyleScript and key
 * describe the page's look and state; the remaining ReaderPage functions are helpers that build
 * also uses.
 */
#include "ReaderPage.h"

#include "AccountNames.h"
#include "Graphemes.h"
#include "HTMLText.h"
#include "IcuString.h"
#include "ListDate.h"
#include "ProviderKind.h"
#include "ReaderHTML.h"
#include "ReaderPageScript.h"
#include "ReaderPageStyle.h"
#include "Regex.h"
#include "TextScale.h"
#include "TrackerCounter.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRandomGenerator>

#include <unicode/datefmt.h>

#include <memory>

namespace {

// Characters of the preview a collapsed message shows; the line is cut by its width anyway.
constexpr qsizetype collapsedPreviewLength = 140;
// toLine names at most this many recipients and counts the rest.
constexpr int maxNamedRecipients = 4;

QString esc(QStringView text)
{
    return HTMLText::escape(text);
}

// What of a mail frame's style follows the light or dark look; the page swaps it in place at an
// appearance switch. A frame whose colour scheme differs from the page's gets an opaque canvas of its own
// scheme (CSS Color Adjustment 1, section 2.3): HTML mail keeps its light look as a white card, while
// plain text is drawn in the page's colours on the page's own background.
struct FrameLook {
    QString scheme;
    QString css;
};

// Only plain text in the dark look gets the "dark" scheme; HTML is always "light only". Dark HTML
// also gets a white padded body, so it reads as a light card on the dark page.
FrameLook frameLook(bool dark, bool html)
{
    FrameLook look;
    look.scheme = html || !dark ? u"light only"_qs : u"dark"_qs;
    look.css = u"body.fc-plaindoc{color:"_qs + (dark ? u"#E6E6E6"_qs : u"#1D1D1F"_qs)
               + u"}.fc-plain blockquote{border-left:2px solid "_qs + (dark ? u"#555"_qs : u"#D6D6D6"_qs)
               + u";color:"_qs + (dark ? u"#A9A9A9"_qs : u"#6E6E73"_qs) + u"}"_qs
               + (html && dark ? u"body{padding:18px 24px 20px;background:#FFFFFF}"_qs : QString());
    return look;
}

QString mediumDate(double seconds)
{
    // The format is created once, with ICU's default locale and time zone at the first call. If
    // creation fails, every date is empty.
    static const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    if (!format)
        return QString();
    icu::UnicodeString out;
    // ICU dates are milliseconds since the epoch: 1.5 seconds becomes 1500.
    format->format(seconds * 1000.0, out);
    return IcuString::toQString(out);
}

QSet<QString> ownAddresses(const QList<Account> &accounts)
{
    QSet<QString> own;
    for (const Account &account : accounts) {
        // Addresses and aliases are stored lower-cased, and every lookup lower-cases too, so case
        // never matters.
        own.insert(account.email.toLower());
        for (const MailAddress &alias : account.aliases)
            own.insert(alias.email.toLower());
    }
    return own;
}

const Account *findAccount(const QList<Account> &accounts, const QString &id)
{
    for (const Account &account : accounts)
        if (account.id == id)
            return &account;
    return nullptr;
}

bool picturesAllowed(const MessageSummary &message, const ReaderPageInput &input)
{
    // Any one of these is enough: this message was allowed, its sender's lower-cased address is
    // remembered, or the picture mode is not askFirst.
    return input.allowImages.contains(message.id)
           || input.settings.rememberImageSenders.contains(message.from.email.toLower())
           || input.settings.pictureMode != PictureMode::askFirst;
}

QString newNonce()
{
    // 128 bits from the system generator. Base64url of 16 bytes without padding is 22 characters.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Frames whose pictures wait for the user: no remote picture, stylesheet or font, whatever the mail says.
// Policies only add up, so the mail cannot loosen it.
const QString blockedFramePolicy = u"img-src data: cid: wrmail:; style-src 'unsafe-inline'; font-src data:; media-src 'none'"_qs;

// Holds the input by reference together with the user's own addresses, and collects handler
// sources while blocks are written, so handlers is complete only after the last block.
class Builder
{
public:
    explicit Builder(const ReaderPageInput &input)
        : m_in(input), m_own(ownAddresses(input.accounts))
    {
    }

    // A set, so a handler written twice, such as the same address link on the name and the pill,
    // yields one hash.
    QSet<QString> handlers;

    // A handler attribute value: the script source recorded for the policy, written escaped.
    QString on(const QString &source)
    {
        // The raw source is recorded because the browser hashes the attribute's decoded value,
        // which esc restores exactly.
        handlers.insert(source);
        return esc(source);
    }

    QString icon(QStringView name, double size) const { return IconSVG::svg(m_in.icons, name, size, u"ic"); }

    // act and token go into the script literal unescaped, so callers pass only fixed words and
    // generated tokens.
    QString post(const QString &act, const QString &token) { return on(u"FC.post('%1','%2')"_qs.arg(act, token)); }

    QString addrHandler(const QString &email, const QString &name)
    {
        // email and name come from the mail: scriptString escapes them for a single-quoted
        // literal, and on then escapes the result for HTML.
        return on(u"FC.addr(event,'"_qs + ReaderPage::scriptString(email) + u"','"_qs + ReaderPage::scriptString(name)
                  + u"')"_qs);
    }

    QString avatar(const MailAddress &address, int size) const
    {
        // The colour key falls back to the display name when there is no email. Without an
        // avatarColors callback both colours are default QColors.
        const QString key = address.email.isEmpty() ? address.name : address.email;
        const auto [first, second] = m_in.avatarColors ? m_in.avatarColors(key) : std::pair<QColor, QColor>();
        return u"<div class=\"av\" style=\"width:%1px;height:%1px;font-size:%2px;background:linear-gradient(%3,%4)\">"_qs
                   .arg(size)
                   .arg(size < 31 ? 10 : 14)
                   .arg(ReaderPageColors::hexString(first), ReaderPageColors::hexString(second))
               + esc(m_in.initials ? m_in.initials(address) : QString()) + u"</div>"_qs;
    }

    bool isMine(const MailAddress &address) const { return m_own.contains(address.email.toLower()); }

    QString messageBlock(const MessageSummary &message, const QString &token)
    {
        const MessageBody *body = bodyOf(message);
        QString out = u"<section class=\"msg\" data-id=\""_qs + token + u"\">"_qs;
        // The new-sender banner needs the setting on, and it is never shown for mail from one of
        // the user's own addresses.
        if (message.isNewSender && m_in.settings.askAboutNewSenders && !isMine(message.from))
            out += u"<div class=\"newsender\"><span>First mail from "_qs + esc(message.from.display())
                   + u". Leave it and they're accepted.</span><span class=\"sp\"></span><button onclick=\""_qs
                   + post(u"block"_qs, token) + u"\">Block</button><button onclick=\""_qs + post(u"accept"_qs, token)
                   + u"\">Accept</button></div>"_qs;

        const QString display = message.from.display();
        const QString addr = addrHandler(message.from.email, display);
        out += u"<div class=\"from\">"_qs + avatar(message.from, 36) + u"<div class=\"name\"><span class=\"nm\" onclick=\""_qs
               + addr + u"\">"_qs + esc(display) + u"</span>"_qs;
        if (!message.from.email.isEmpty())
            out += u"<span class=\"apill\" onclick=\""_qs + addr + u"\">"_qs + esc(message.from.email) + u"</span>"_qs;
        out += u"</div><div class=\"to\" onclick=\""_qs + on(u"FC.toggle('%1')"_qs.arg(token)) + u"\">"_qs
               + esc(ReaderPage::toLine(message, m_in)) + u"</div><div class=\"date\">"_qs + esc(mediumDate(message.date))
               + u"</div><button class=\"hbtn\" style=\"right:28px\" title=\"Show it dark or light\" onclick=\""_qs
               + on(u"FC.dark('%1')"_qs.arg(token)) + u"\">"_qs + icon(u"sun-03", 15)
               + u"</button><button class=\"hbtn\" style=\"right:0\" title=\"Copy a picture of the message\" onclick=\""_qs
               + on(u"FC.shot('%1')"_qs.arg(token)) + u"\">"_qs + icon(u"image-crop", 15) + u"</button></div>"_qs;
        // The details table carries the id "d-" plus the token, e.g. "d-m0", matching the token
        // passed to FC.toggle above.
        out += u"<div class=\"details\" id=\"d-"_qs + token + u"\">"_qs + detailsTable(message) + u"</div>"_qs;
        out += u"<div class=\"mhair\"></div><div class=\"notices\">"_qs + picturesNotice(message, body, token)
               + u"<span class=\"sp\"></span>"_qs + translateGroup(token);
        if (message.listUnsubscribe)
            out += u"<button class=\"pillbtn\" title=\"Unsubscribe\" onclick=\""_qs + post(u"unsub"_qs, token) + u"\">"_qs
                   + icon(u"mail-remove-01", 18) + u"<span>Unsubscribe</span></button>"_qs;
        out += u"</div><div class=\"mhair\"></div>"_qs;
        // A detected code is shown as a card above the body.
        if (message.code)
            out += otpCard(*message.code, token);
        out += u"<div class=\"body\">"_qs;
        // Without a loaded body the section shows placeholder bars and no attachment list.
        if (body)
            out += frame(*body, message, token);
        else
            out += u"<div class=\"loading\"><div class=\"bar\"></div><div class=\"bar\" style=\"width:82%\"></div>"
                   "<div class=\"bar\" style=\"width:64%\"></div></div>"_qs;
        out += u"</div>"_qs;
        if (body)
            out += attachments(*body, token);
        return out + u"</section>"_qs;
    }

    QString collapsedBlock(const MessageSummary &message, const QString &token)
    {
        // The whole collapsed section takes the click, and its preview is cut with
        // Graphemes::prefix to collapsedPreviewLength.
        return u"<section class=\"msg collapsed\" data-id=\""_qs + token + u"\" onclick=\""_qs + on(u"FC.expand(this)"_qs)
               + u"\"><div class=\"from\">"_qs + avatar(message.from, 36) + u"<div class=\"name\"><span>"_qs
               + esc(message.from.display()) + u"</span></div><div class=\"to\">"_qs
               + esc(Graphemes::prefix(message.preview, collapsedPreviewLength))
               + u"</div><div class=\"date\" style=\"right:0\">"_qs + esc(ListDate::list(message.date))
               + u"</div></div></section>"_qs;
    }

private:
    const MessageBody *bodyOf(const MessageSummary &message) const
    {
        const auto it = m_in.bodies.constFind(message.id);
        // Returns a pointer into m_in.bodies, valid as long as the input is.
        return it == m_in.bodies.cend() ? nullptr : &*it;
    }

    QString chip(const MailAddress &address)
    {
        return u"<span class=\"chip\" onclick=\""_qs + addrHandler(address.email, address.name) + u"\">"_qs
               + esc(address.plain()) + u"</span>"_qs;
    }

    QString row(const QString &label, const QList<MailAddress> &addresses)
    {
        QStringList chips;
        for (const MailAddress &address : addresses)
            chips.append(chip(address));
        // label is written unescaped, so callers pass only fixed labels.
        return u"<tr><th>"_qs + label + u"</th><td>"_qs + chips.join(u' ') + u"</td></tr>"_qs;
    }

    QString detailsTable(const MessageSummary &message)
    {
        QString out = u"<table>"_qs + row(u"From"_qs, {message.from});
        // From is always listed; the other headers only when they have addresses.
        const std::pair<QString, const QList<MailAddress> *> lists[] = {
            {u"Reply-To"_qs, &message.replyTo}, {u"To"_qs, &message.to}, {u"Cc"_qs, &message.cc}, {u"Bcc"_qs, &message.bcc}};
        for (const auto &[label, list] : lists)
            if (!list->isEmpty())
                out += row(label, *list);
        const Account *account = findAccount(m_in.accounts, message.accountID);
        // An account id not found in the list leaves the Account cell empty.
        return out + u"<tr><th>Account</th><td>"_qs + esc(account ? account->email : QString()) + u"</td></tr></table>"_qs;
    }

    QString picturesNotice(const MessageSummary &message, const MessageBody *body, const QString &token)
    {
        // n is the larger of the summary's count and the body's count; without a body, r and the
        // body's share are 0.
        const qint64 n = std::max<qint64>(message.trackersBlocked, body ? body->trackerCount : 0);
        const qint64 r = body ? body->remoteImageCount : 0;
        const QString trackers = QString::number(n) + (n == 1 ? u" tracker blocked"_qs : u" trackers blocked"_qs);
        auto notice = [&](QStringView iconName, const QString &text) {
            return u"<span class=\"trk\">"_qs + icon(iconName, 13) + u"<span>"_qs + text + u"</span></span>"_qs;
        };
        // Pictures allowed: trackers win, then "Pictures shown" only when askFirst needed this
        // message's own allowance. Example: n=0, r=3, askFirst and the message allowed gives
        // "Pictures shown"; under any other mode it gives "No trackers".
        if (picturesAllowed(message, m_in)) {
            if (n >= 1)
                return notice(u"shield-ban", trackers);
            if (r >= 1 && m_in.settings.pictureMode == PictureMode::askFirst)
                return notice(u"image-01", u"Pictures shown"_qs);
            return notice(u"shield-01", u"No trackers"_qs);
        }
        // Pictures blocked: a load button only when remote pictures outnumber trackers. n=2, r=5
        // gives "2 trackers blocked · Pictures hidden — Load"; n=3, r=3 gives only the tracker
        // notice.
        if (n < r)
            return u"<span class=\"trk click\" title=\"Load pictures\" onclick=\""_qs + post(u"images"_qs, token) + u"\">"_qs
                   + icon(u"image-01", 13) + u"<span>"_qs + (n >= 1 ? trackers + u" · "_qs : QString())
                   + u"Pictures hidden — Load</span></span>"_qs;
        if (n >= 1)
            return notice(u"shield-ban", trackers);
        return notice(u"shield-01", u"No trackers"_qs);
    }

    QString translateGroup(const QString &token)
    {
        const QString menu = u"FC.langMenu(event,'%1',this)"_qs.arg(token);
        // The menu opens on mousedown. Click runs it only when event.detail is 0, which is the
        // DOM's value for keyboard activation, so a mouse click does not open it twice.
        return u"<span class=\"trgroup\"><button class=\"pillbtn trbtn\" title=\"Translate\" data-tr=\""_qs + token
               + u"\" onclick=\""_qs + post(u"translate"_qs, token) + u"\">"_qs + icon(u"translate", 18)
               + u"<span>Translate</span></button><button class=\"langpick\" title=\"Translate into\" aria-haspopup=\"menu\" onmousedown=\""_qs
               + on(menu) + u"\" onclick=\""_qs + on(u"if(event.detail===0)"_qs + menu) + u"\"><span class=\"langflag\">"_qs
               + esc(m_in.targetLanguageFlag) + u"</span><span class=\"langname\">"_qs + esc(m_in.targetLanguageName)
               + u"</span>"_qs + icon(u"arrow-down-01", 12) + u"</button></span>"_qs;
    }

    QString otpCard(const QString &code, const QString &token)
    {
        const QString copy = on(u"FC.copyCode('%1')"_qs.arg(token));
        QString tiles;
        int k = 0;
        // Spaces and hyphens become separators and don't advance k: "123-456" gives tiles numbered
        // 0 to 5 with one separator.
        for (const QChar c : code) {
            if (c == u' ' || c == u'-')
                tiles += u"<span class=\"otp-sep\"></span>"_qs;
            else
                tiles += u"<span class=\"otp-d\" style=\"--i:%1\">"_qs.arg(k++) + esc(QString(c)) + u"</span>"_qs;
        }
        return u"<div class=\"otp\" id=\"otp-"_qs + token + u"\"><div class=\"otp-l\"><div class=\"otp-lab\">"_qs
               + icon(u"key-01", 13)
               + u"<span>Sign-in code</span><span class=\"otp-hint\">Click to copy</span></div><button class=\"otp-digits\" title=\"Copy code\" aria-label=\"Copy code "_qs
               + esc(code) + u"\" onclick=\""_qs + copy + u"\">"_qs + tiles
               + u"</button></div><button class=\"otp-copy\" onclick=\""_qs + copy + u"\"><i class=\"cp\">"_qs
               + icon(u"copy-01", 15) + u"</i><i class=\"ok\">"_qs + icon(u"tick-02", 15)
               + u"</i><span>Copy code</span></button></div>"_qs;
    }

    QString frame(const MessageBody &body, const MessageSummary &message, const QString &token) const
    {
        const bool dark = m_in.colors.isDark;
        // The body font is 14px times the text-size scale.
        const int fontSize = int(14 * textScale(m_in.settings.textSize));
        // An empty HTML part counts as none, and the text part is shown instead.
        const bool html = body.html && !body.html->isEmpty();
        QString content;
        if (html) {
            // Trackers are stripped unless pictures load for all mail, and cid addresses get the
            // token prefix that partKey matches.
            content = ReaderPage::scopedParts(
                ReaderPage::mailContent(*body.html, m_in.settings.pictureMode != PictureMode::loadAll), token);
        } else {
            content = HTMLText::fromText(body.text.value_or(QString()));
        }

        QString head;
        // The policy goes first in the head, and the head is placed right after the mail's head
        // start tag, so it comes before every resource the mail's own head names.
        if (!picturesAllowed(message, m_in))
            head += u"<meta http-equiv=\"Content-Security-Policy\" content=\""_qs + blockedFramePolicy + u"\">"_qs;
        const QString f = QString::number(fontSize);
        const FrameLook look = frameLook(dark, html);
        // base target _blank makes links leave the frame instead of replacing it.
        head += u"<base target=\"_blank\"><meta id=\"fc-scheme\" name=\"color-scheme\" content=\""_qs + look.scheme
                + u"\"><style>"
                "html,body{margin:0;padding:0}"
                "body{font:"_qs + f + u"px/1.5 -apple-system,BlinkMacSystemFont,\"SF Pro Text\",\"Helvetica Neue\",sans-serif;"
                "-webkit-font-smoothing:antialiased;word-wrap:break-word;overflow-wrap:break-word}"
                "body.fc-plaindoc{font-family:"_qs + ReaderPageStyle::fontStack() + u";background:transparent}"
                ".fc-plain{padding:2px 20px 6px;font-size:"_qs + f + u"px;line-height:1.55}"
                ".fc-plain blockquote{margin:6px 0;padding-left:10px}"
                ".fc-plain a{color:#3F86F7}img{max-width:100%}"
                "img:not([height]){height:auto}pre{white-space:pre-wrap}</style><style id=\"fc-look\">"_qs + look.css
                + u"</style>"_qs;

        QString document;
        if (!html) {
            document = u"<html><head>"_qs + head + u"</head><body class=\"fc-plaindoc\">"_qs + content + u"</body></html>"_qs;
        } else {
            // Only a real head start tag: "<header" is not one.
            static const Regex headTag(uR"(<head(?:\s[^>]*)?>)"_qs, Regex::CaseInsensitive);
            // The head is inserted just after the mail's own head start tag; content without one
            // is wrapped in a full document.
            if (const auto match = headTag.match(content))
                document = content.left(match->end()) + head + content.mid(match->end());
            else
                document = u"<html><head>"_qs + head + u"</head><body>"_qs + content + u"</body></html>"_qs;
        }
        // "&" must be escaped before quotes; the other order would turn each "&quot;" into
        // "&amp;quot;". The srcdoc attribute then decodes back to the document exactly.
        document.replace(u'&', u"&amp;"_qs);
        document.replace(u'"', u"&quot;"_qs);
        // The sandbox grants no allow-scripts, so the frame runs no script. allow-same-origin
        // keeps it same-origin with the page, and allow-popups lets _blank links open.
        return u"<iframe class=\"mail "_qs + (html ? u"html"_qs : u"plain"_qs) + u"\" data-id=\""_qs + token
               + u"\" sandbox=\"allow-same-origin allow-popups\" scrolling=\"no\" srcdoc=\""_qs + document
               + u"\"></iframe>"_qs;
    }

    QString attachments(const MessageBody &body, const QString &token)
    {
        QString rows;
        int i = 0;
        // i counts listed attachments only, so {i:0} is the first listed one, not the first of
        // body.attachments.
        for (const Attachment &attachment : ReaderPage::listedAttachments(body)) {
            const QString extra = u"{i:%1}"_qs.arg(i);
            rows += u"<div class=\"att\" title=\"Open\" onclick=\""_qs
                    + on(u"FC.post('att','%1',%2)"_qs.arg(token, extra)) + u"\">"_qs + icon(attachment.icon(), 18)
                    + u"<div class=\"at\"><span class=\"an\">"_qs + esc(attachment.filename) + u"</span><span class=\"as\">"_qs
                    + esc(QLocale().formattedDataSize(attachment.size, 1, QLocale::DataSizeSIFormat))
                    + u"</span></div><button class=\"ab\" title=\"Quick Look\" onclick=\""_qs
                    + on(u"event.stopPropagation();FC.post('attql','%1',%2)"_qs.arg(token, extra)) + u"\">"_qs
                    + icon(u"eye", 14) + u"</button><button class=\"ab\" title=\"Save…\" onclick=\""_qs
                    + on(u"event.stopPropagation();FC.post('attsave','%1',%2)"_qs.arg(token, extra)) + u"\">"_qs
                    + icon(u"download-01", 14) + u"</button></div>"_qs;
            ++i;
        }
        // Without listed attachments no container is written.
        return rows.isEmpty() ? QString() : u"<div class=\"atts\">"_qs + rows + u"</div>"_qs;
    }

    // A reference: the input must outlive the Builder.
    const ReaderPageInput &m_in;
    const QSet<QString> m_own;
};

// Hashes are sorted so the same handler set always gives the same policy string. 'unsafe-hashes'
// lets those hashes cover inline event attributes, while the page's script elements pass by nonce.
QString policy(const QString &nonce, const QSet<QString> &handlers)
{
    QStringList hashes;
    for (const QString &handler : handlers)
        hashes.append(u"'sha256-"_qs
                      + QString::fromLatin1(QCryptographicHash::hash(handler.toUtf8(), QCryptographicHash::Sha256).toBase64())
                      + u'\'');
    hashes.sort();
    return u"default-src 'none'; script-src 'nonce-"_qs + nonce + u"' 'unsafe-hashes' "_qs + hashes.join(u' ')
           + u"; style-src 'unsafe-inline' https: http:; img-src data: cid: wrmail: https: http:; font-src data: https:; "
             "media-src data: cid: https:; frame-src 'none'; form-action 'none'; base-uri 'none'"_qs;
}

} // namespace

namespace ReaderPage {

Page build(const QList<MessageSummary> &thread, const MessageSummary &focused, const ReaderPageInput &input)
{
    Builder builder(input);
    Page page;
    QString blocks;
    for (qsizetype i = 0; i < thread.size(); ++i) {
        const MessageSummary &message = thread[i];
        // Tokens follow thread order, so the third message is "m2" in every build of the same
        // thread.
        const QString token = u"m"_qs + QString::number(i);
        page.tokens.insert(token, message.id);
        // A message is expanded when it is the last, unseen, or the focused one; all others
        // collapse.
        const bool expanded = i == thread.size() - 1 || !message.seen || message.id == focused.id;
        blocks += expanded ? builder.messageBlock(message, token) : builder.collapsedBlock(message, token);
    }
    // The nonce is new for each build, so a page's policy fits only its own script elements.
    page.nonce = newNonce();
    // Handlers are read only after every block is built, since blocks add to them.
    page.handlers = builder.handlers;
    const QString scheme = input.colors.isDark ? u"dark"_qs : u"light"_qs;
    QString subject = u"<div class=\"subj\">"_qs + esc(focused.subject);
    // The count badge appears only for threads of two or more.
    if (thread.size() >= 2)
        subject += u"<span class=\"count\">"_qs + QString::number(thread.size()) + u"</span>"_qs;
    subject += u"</div>"_qs;
    // Both script elements carry the nonce, the only way scripts pass the policy besides handler
    // hashes.
    page.html = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-Policy\" content=\""_qs
                + policy(page.nonce, page.handlers) + u"\"><meta name=\"color-scheme\" content=\""_qs + scheme
                + u"\"><style id=\"fc-style\">"_qs + ReaderPageStyle::css(input.colors) + u"</style></head><body class=\""_qs + scheme
                + u"\"><div class=\"page\">"_qs + subject + blocks + u"</div><script nonce=\""_qs + page.nonce
                + u"\" src=\"wrmail://reader/qwebchannel.js\"></script><script nonce=\""_qs + page.nonce + u"\">"_qs
                + ReaderPageScript::source() + u"</script></body></html>"_qs;
    return page;
}

QString restyleScript(const ReaderPageColors &colors)
{
    // scriptString escapes the text, then it is wrapped in single quotes for a JavaScript literal.
    const auto quoted = [](const QString &text) { return u'\'' + scriptString(text) + u'\''; };
    const FrameLook plain = frameLook(colors.isDark, false);
    const FrameLook html = frameLook(colors.isDark, true);
    // Both looks are sent, so each frame can take the one matching its kind.
    return u"window.FC&&FC.restyle(%1,%2,{plain:{scheme:%3,css:%4},html:{scheme:%5,css:%6}})"_qs.arg(
        quoted(ReaderPageStyle::css(colors)), quoted(colors.isDark ? u"dark"_qs : u"light"_qs), quoted(plain.scheme),
        quoted(plain.css), quoted(html.scheme), quoted(html.css));
}

QString key(const QList<MessageSummary> &thread, const ReaderPageInput &input)
{
    auto bit = [](bool value) { return value ? u"1"_qs : u"0"_qs; };
    // Parts in order: d or l, c for custom colours, text size, picture mode, the colour key, then
    // "|id:" and five 0/1 flags per message, e.g. "|id:1:0:0:1:0".
    QString key = input.colors.isDark ? u"d"_qs : u"l"_qs;
    if (input.settings.customColours)
        key += u'c';
    key += rawValue(input.settings.textSize) + rawValue(input.settings.pictureMode)
           + input.colors.key();
    for (const MessageSummary &message : thread)
        key += u'|' + message.id + u':' + bit(input.bodies.contains(message.id)) + u':' + bit(message.flagged) + u':'
               + bit(message.isNewSender) + u':' + bit(input.allowImages.contains(message.id)) + u':'
               + bit(message.listUnsubscribe.has_value());
    return key;
}

QString toLine(const MessageSummary &message, const ReaderPageInput &input)
{
    const QSet<QString> own = ownAddresses(input.accounts);
    const QList<MailAddress> recipients = message.to + message.cc;
    QString suffix;
    // The account suffix is added only when there are two or more accounts and the message's
    // account is found.
    const Account *account = input.accounts.size() >= 2 ? findAccount(input.accounts, message.accountID) : nullptr;
    if (account) {
        const QString providerTitle = title(account->provider);
        // The account's name with the provider in brackets only when shortName is that full name
        // and it differs from the provider title; otherwise the trimmed email.
        const bool named = shortName(*account, input.accounts) == account->name
                           && account->name.compare(providerTitle, Qt::CaseInsensitive) != 0;
        suffix = u" · "_qs + (named ? account->name + u" ("_qs + providerTitle + u')' : account->email.trimmed());
    }
    auto mine = [&](const MailAddress &address) { return own.contains(address.email.toLower()); };
    // A single recipient who is the user reads "To: Me".
    if (recipients.size() == 1 && mine(recipients.front()))
        return u"To: Me"_qs + suffix;
    QStringList names;
    for (const MailAddress &address : recipients.first(std::min<qsizetype>(recipients.size(), maxNamedRecipients))) {
        if (mine(address)) {
            names.append(u"Me"_qs);
        } else if (!address.name.isEmpty()) {
            names.append(address.name);
        } else {
            // Without a name, the first non-empty piece split at "@" is used, normally the local
            // part; an address of only "@" falls back to itself.
            const QStringList pieces = address.email.split(u'@', Qt::SkipEmptyParts);
            names.append(pieces.isEmpty() ? address.email : pieces.front());
        }
    }
    QString more;
    if (recipients.size() > maxNamedRecipients)
        more = u" and "_qs + QString::number(recipients.size() - maxNamedRecipients) + u" more"_qs;
    return u"To: "_qs + names.join(u", "_qs) + more + suffix;
}

QList<Attachment> listedAttachments(const MessageBody &body)
{
    QList<Attachment> listed;
    // An inline part with a content ID is left out, as it is shown inside the body; inline parts
    // without one are listed.
    for (const Attachment &attachment : body.attachments)
        if (!attachment.isInline || !attachment.contentID)
            listed.append(attachment);
    return listed;
}

QString mailContent(QStringView html, bool stripTrackers)
{
    const QString content = ReaderHTML::sanitize(html);
    return stripTrackers ? TrackerCounter::strip(content) : content;
}

QString scopedParts(QStringView content, const QString &token)
{
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = content.indexOf(u"cid:", from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // from moves past each hit whether or not it is rewritten, so the loop always advances.
        from = at + 4;
        // An address starts an attribute value, a url() or a srcset entry; "cid:" in the text stays text.
        qsizetype before = at - 1;
        // One quote and then spaces are skipped: for src="cid:a" before lands on "=", and for url(
        // cid:a) on "(".
        if (before >= 0 && (content[before] == u'"' || content[before] == u'\''))
            --before;
        while (before >= 0 && content[before].isSpace())
            --before;
        if (before < 0 || (content[before] != u'=' && content[before] != u'(' && content[before] != u','))
            continue;
        // The token goes right after "cid:": "cid:logo" becomes "cid:m0/logo", the shape
        // partKey("m0", "logo") builds.
        out += content.sliced(copied, at + 4 - copied);
        out += token + u'/';
        copied = at + 4;
    }
    // With no rewrite, the content is returned as a copy.
    if (copied == 0)
        return content.toString();
    out += content.sliced(copied);
    return out;
}

QString partKey(const QString &token, const QString &contentID)
{
    return token + u'/' + contentID;
}

QString scriptString(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Backslash and both quotes get a backslash: a'b becomes a\'b, valid inside either quote
        // style.
        if (u == u'\\' || u == u'\'' || u == u'"') {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || c.isSurrogate()
                   || c.isNonCharacter()) {
            // Controls, surrogates and noncharacters travel as escapes: HTML parsers differ in which of
            // them they replace inside an attribute, and the handler's hash must match what the page holds.
            out += u"\\u%1"_qs.arg(int(u), 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace ReaderPage
