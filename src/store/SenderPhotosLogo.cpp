// The company-logo side of SenderPhotos: which domain stands for an address, and finding that
// domain's icon on its own web site.
#include "SenderPhotos.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Touch icons are meant for 180 pixels: a smaller one is a placeholder.
constexpr int touchIconMinSide = 48;
// Page icons and the favicon are refused when their shorter side is under 32 pixels.
constexpr int iconMinSide = 32;

// Personal mail services: their mail never gets a company logo.
const QSet<QString> &personalDomains()
{
    // Checked against both the kept domain and the full host.
    static const QSet<QString> set{
        u"gmail.com"_qs, u"googlemail.com"_qs, u"yahoo.com"_qs, u"ymail.com"_qs, u"rocketmail.com"_qs,
        u"hotmail.com"_qs, u"outlook.com"_qs, u"live.com"_qs, u"msn.com"_qs, u"icloud.com"_qs,
        u"me.com"_qs, u"mac.com"_qs, u"aol.com"_qs, u"aim.com"_qs, u"protonmail.com"_qs,
        u"proton.me"_qs, u"pm.me"_qs, u"tutanota.com"_qs, u"tuta.io"_qs, u"fastmail.com"_qs,
        u"fastmail.fm"_qs, u"zoho.com"_qs, u"zohomail.com"_qs, u"gmx.com"_qs, u"gmx.de"_qs,
        u"gmx.net"_qs, u"web.de"_qs, u"mail.com"_qs, u"yandex.ru"_qs, u"yandex.com"_qs,
        u"mail.ru"_qs, u"qq.com"_qs, u"163.com"_qs, u"126.com"_qs, u"hey.com"_qs, u"mailbox.org"_qs,
    };
    return set;
}

// Second levels of country domains under which organisations register their names.
const QSet<QString> &twoPartSuffixes()
{
    // With one of these last, three labels are kept: "mail.widgets.co.uk" gives "widgets.co.uk".
    static const QSet<QString> set{
        u"co.uk"_qs, u"org.uk"_qs, u"ac.uk"_qs, u"gov.uk"_qs, u"com.au"_qs, u"net.au"_qs, u"org.au"_qs,
        u"edu.au"_qs, u"gov.au"_qs, u"co.jp"_qs, u"ac.jp"_qs, u"or.jp"_qs, u"ne.jp"_qs, u"go.jp"_qs,
        u"co.nz"_qs, u"org.nz"_qs, u"ac.nz"_qs, u"co.za"_qs, u"org.za"_qs, u"ac.za"_qs, u"com.br"_qs,
        u"org.br"_qs, u"gov.br"_qs, u"com.cn"_qs, u"edu.cn"_qs, u"gov.cn"_qs, u"com.mx"_qs, u"co.in"_qs,
        u"ac.in"_qs, u"co.kr"_qs, u"ac.kr"_qs, u"com.tr"_qs,
    };
    return set;
}

// Reserved names (RFC 2606, RFC 6761) and the conventional local ones.
bool reservedLastLabel(const QString &label)
{
    return label == u"example" || label == u"test" || label == u"invalid" || label == u"local"
        || label == u"localhost";
}

// Letters, digits and underscore: a match right after one of these is part of a longer name.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

std::optional<QString> SenderPhotos::logoDomain(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0)
        return std::nullopt;
    QString host = address.mid(at + 1).toLower();
    // Tolerates the closing bracket of "<a@b.com>" and a trailing dot.
    const auto trimmed = [](QChar c) { return c == u'.' || c == u' ' || c == u'>'; };
    qsizetype begin = 0, end = host.size();
    while (begin < end && trimmed(host[begin]))
        ++begin;
    while (end > begin && trimmed(host[end - 1]))
        --end;
    host = host.mid(begin, end - begin);
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    // A host of one label, such as "localhost", has no logo domain.
    if (labels.size() < 2)
        return std::nullopt;
    const QString lastTwo = labels.mid(labels.size() - 2).join(u'.');
    const qsizetype keep = twoPartSuffixes().contains(lastTwo) && labels.size() > 2 ? 3 : 2;
    const QString result = labels.mid(labels.size() - keep).join(u'.');
    const QString resultFirst = result.section(u'.', 0, 0);
    // Example: "outlook.com.br" keeps three labels, "outlook.com.br", whose first label "outlook"
    // refuses it; a host under a personal service, such as "mx.gmail.com", is refused through its
    // kept domain.
    if (personalDomains().contains(result) || personalDomains().contains(host) || reservedLastLabel(labels.last())
        || labels.first() == u"yahoo"
        // The regional domains of the large services.
        || resultFirst == u"yahoo" || resultFirst == u"hotmail" || resultFirst == u"outlook")
        return std::nullopt;
    return result;
}

// name \s* = \s* ( "value" | 'value' | value-without-space-or-> ), the name starting at a word
// boundary and matched without regard to case; the first such place in the tag wins.
std::optional<QString> SenderPhotos::attr(const QString &name, const QString &tag)
{
    // An empty name would match at every position.
    if (name.isEmpty())
        return std::nullopt;
    for (qsizetype from = 0;;) {
        const qsizetype at = tag.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        // The next search starts one past this hit, so a rejected place is never matched again.
        from = at + 1;
        // Word boundary: in "xhref=" the name "href" follows 'x' and is skipped.
        if (at > 0 && wordChar(tag[at - 1]) && wordChar(name[0]))
            continue;
        qsizetype i = at + name.size();
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size())
            continue;
        // A quote with no closing partner falls through to the unquoted read, which then keeps the
        // quote.
        if (tag[i] == u'"' || tag[i] == u'\'') {
            const qsizetype close = tag.indexOf(tag[i], i + 1);
            if (close >= 0)
                return tag.mid(i + 1, close - i - 1);
        }
        // Unquoted, the value runs to the next space or '>': in "rel=icon>" it is "icon".
        qsizetype end = i;
        while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>')
            ++end;
        // An empty value, as in "rel= >", is no match, and the search goes on.
        if (end > i)
            return tag.mid(i, end - i);
    }
}

// Every <link ...> tag whose rel names an icon (not a mask icon), ranked: a touch icon counts as
// 180, the first declared size counts when larger, an SVG file as at least 120.
QStringList SenderPhotos::iconLinks(const QString &html)
{
    struct Candidate {
        QString href;
        int score;
    };
    QList<Candidate> candidates;
    for (qsizetype from = 0;;) {
        const qsizetype at = html.indexOf(u"<link"_qs, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        from = at + 5;
        // A longer tag name such as "<linkx" is not a link tag.
        if (at + 5 < html.size() && wordChar(html[at + 5]))
            continue;
        const qsizetype close = html.indexOf(u'>', at);
        // A tag never closed ends the scan.
        if (close < 0)
            break;
        const QString tag = html.mid(at, close - at + 1);
        from = close + 1;
        const std::optional<QString> relValue = attr(u"rel"_qs, tag);
        if (!relValue)
            continue;
        const QString rel = relValue->toLower();
        // "shortcut icon" and "apple-touch-icon" pass; "mask-icon" does not.
        if (!rel.contains(u"icon") || rel.contains(u"mask"))
            continue;
        std::optional<QString> href = attr(u"href"_qs, tag);
        if (!href || href->startsWith(u"data:"))
            continue;
        int score = rel.contains(u"apple-touch") ? 180 : 0;
        if (const std::optional<QString> sizes = attr(u"sizes"_qs, tag)) {
            const QStringList pieces = sizes->toLower().split(u'x', Qt::SkipEmptyParts);
            bool ok = false;
            // Example: sizes="32x32" gives 32; "any" fails to parse and leaves the score; a touch
            // icon with "152x152" stays at 180.
            const int first = pieces.isEmpty() ? 0 : pieces.first().toInt(&ok);
            if (ok && first > score)
                score = first;
        }
        if (href->toLower().endsWith(u".svg"))
            score = std::max(score, 120);
        // The href comes from raw HTML, so the one entity "&amp;" is decoded before use.
        candidates.append({href->replace(u"&amp;"_qs, u"&"_qs), score});
    }
    // Stable, so icons of equal score keep the page's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    QStringList result;
    for (const Candidate &candidate : std::as_const(candidates))
        result.append(candidate.href);
    return result;
}

bool SenderPhotos::logoURLAllowed(const QUrl &url, const QString &domain)
{
    const QString host = url.host().toLower();
    // The host must be the domain or end in "." plus it: for "widgets.com", "cdn.widgets.com"
    // passes and "notwidgets.com" does not.
    return url.isValid() && url.scheme() == u"https" && url.userInfo().isEmpty()
        && (host == domain || host.endsWith(u'.' + domain));
}

QCoro::Task<QList<QUrl>> SenderPhotos::pageCandidates(std::shared_ptr<PictureFetcher> fetcher, QString domain)
{
    // The home page is asked for at the www host, with a redirect rule that allows only https URLs
    // within the domain.
    const QUrl home(u"https://www."_qs + domain + u'/');
    const auto withinDomain = [domain](const QUrl &url) { return logoURLAllowed(url, domain); };
    std::optional<PictureFetcher::Answer> page = co_await fetcher->get(home, maxPageBytes, withinDomain);
    QList<QUrl> urls;
    // A page with no answer, a status other than 200 or an oversized body gives no candidates.
    if (!page || page->status != 200 || page->body.size() > maxPageBytes)
        co_return urls;
    const QByteArray head = page->body.left(scannedPageBytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(head);
    // Link tags are ASCII: a page that is not UTF-8 still reads as Latin-1.
    if (utf8.hasError())
        text = QString::fromLatin1(head);
    const QUrl base = page->finalUrl.isValid() ? page->finalUrl : home;
    for (const QString &href : iconLinks(text)) {
        const QUrl url = base.resolved(QUrl(href));
        // Icon links lead only within the sender's domain, over https.
        if (url.isValid() && logoURLAllowed(url, domain))
            urls.append(url);
    }
    co_return urls;
}

QCoro::Task<std::optional<SenderPhotos::Picture>> SenderPhotos::logo(std::shared_ptr<PictureFetcher> fetcher,
                                                                    QString domain)
{
    // Each download's redirects stay within the domain, and the first picture found ends the
    // search.
    const auto withinDomain = [domain](const QUrl &url) { return logoURLAllowed(url, domain); };
    const QStringList hosts{domain, u"www."_qs + domain};
    // Touch icons are tried at the bare domain first, then at www; then the home page's links,
    // best first; the favicon of the bare domain last.
    for (const QString &host : hosts) {
        std::optional<Picture> touchIcon = co_await download(
            fetcher, QUrl(u"https://"_qs + host + u"/apple-touch-icon.png"_qs), touchIconMinSide, withinDomain);
        if (touchIcon)
            co_return touchIcon;
    }
    const QList<QUrl> candidates = co_await pageCandidates(fetcher, domain);
    for (const QUrl &url : candidates) {
        std::optional<Picture> icon = co_await download(fetcher, url, iconMinSide, withinDomain);
        if (icon)
            co_return icon;
    }
    std::optional<Picture> favicon =
        co_await download(fetcher, QUrl(u"https://"_qs + domain + u"/favicon.ico"_qs), iconMinSide, withinDomain);
    co_return favicon;
}
