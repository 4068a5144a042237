#pragma once

#include "MessageBody.h"
#include "MessageSummary.h"
#include "ReaderPageInput.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// One conversation as one self-contained HTML page for the reader: a subject line, then one block per
// message, expanded or collapsed; an expanded block has its header, details, notices, an optional code
// card, the mail body in its own sandboxed frame without scripts, and its attachments. The page names
// each message only by its token, "m" and its position. Pure functions of their inputs.
//
// Every text from mail or an account is HTML-escaped; texts inside handler arguments are escaped for a
// single-quoted script string first. The page's Content-Security-Policy admits only its own script (by a
// fresh nonce) and its own handlers (by hash); mail frames inherit it, and a frame whose pictures are not
// allowed adds a policy of its own that refuses remote pictures, styles and fonts.
namespace ReaderPage {

struct Page {
    QString html;
    // Token to message id.
    QHash<QString, QString> tokens;
    // Fresh for every build; it must never appear in mail.
    QString nonce;
    // The source of every inline handler the page carries; the policy admits exactly these.
    QSet<QString> handlers;
};

Page build(const QList<MessageSummary> &thread, const MessageSummary &focused, const ReaderPageInput &input);

// The script that gives the open page the look of `colors` in place: the page's own style and colour
// scheme, and each mail frame's colours (HTML mail keeps its light look). It then settles the page anew.
QString restyleScript(const ReaderPageColors &colors);

// The page is built again whenever this changes: the look (colours, custom colours, text size, picture
// mode) and per message its id, body presence, flag, new-sender mark, allowed pictures and unsubscribe
// link. Read state alone does not change it.
QString key(const QList<MessageSummary> &thread, const ReaderPageInput &input);

// "To: " and up to four recipient names, with the account after " · " when there are several accounts.
QString toLine(const MessageSummary &message, const ReaderPageInput &input);

// The attachments a message block lists, in order; the page's "att", "attql" and "attsave" messages
// carry a position in this list. Inline pictures the HTML shows by content id are not listed.
QList<Attachment> listedAttachments(const MessageBody &body);

// Mail HTML as a frame receives it: canonicalised, without tracking pictures when asked, sanitised.
QString mailContent(QStringView html, bool stripTrackers);

// The frame content of the message named by `token` with each "cid:" address in an attribute, url() or
// srcset made the message's own, "cid:<token>/<content id>": a part is then looked for among that
// message's parts alone (partKey), never another message's of the thread.
QString scopedParts(QStringView content, const QString &token);
// The key the reader serves a part of the message named by `token` under.
QString partKey(const QString &token, const QString &contentID);

// `text` inside a single-quoted script string: backslash, quotes, line breaks and other controls escaped.
QString scriptString(QStringView text);

} // namespace ReaderPage
