/*
 * Checks forwarding and rich text in the composer: reply subject prefixes, forward subjects and
 * recipients, which attachments a forward carries, staging a file for a quick reply, and
 * formatting that must reach the built MIME message. composerForwarding briefly stores a changed
 * subject for the chosen message, then writes a temporary PDF. checkForwardedFiles and
 * checkStaging both use that file, and it is removed together with its staged copy at the end. The
 * forward composer is returned for the sending checks.
 */
#include "DeepTest.h"

#include "AttachmentStaging.h"
#include "ComposerModel.h"
#include "MIMEBuilder.h"
#include "MailStore.h"
#include "Palette.h"
#include "Persistence.h"
#include "RichText.h"
#include "StagedCopies.h"
#include "TextFormat.h"
#include "TextView.h"
#include "Uuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextDocument>

namespace {

const QString formattedText = u"Red word, marked word, bold word"_qs;

// The size is fixed at 13, the byte length of the text composerForwarding writes to the test file.
Attachment pdfAttachment(const QString &filename, const std::optional<QString> &localPath)
{
    Attachment attachment;
    attachment.filename = filename;
    attachment.mimeType = u"application/pdf"_qs;
    attachment.size = 13;
    attachment.localPath = localPath;
    return attachment;
}

// Puts the body back as it was: the kept entry, or none.
void restoreBody(MailStore &store, const QString &id, const std::optional<MessageBody> &kept)
{
    // Removing the entry when nothing was kept means a message with no loaded body goes back to
    // having none.
    if (kept)
        store.setBody(id, *kept);
    else
        store.messageBodies().remove(id);
}

void checkSubjects(const MessageSummary &chosen, const ComposerModel &forward)
{
    // Passes when "Fwd: " was prepended, or when the subject already starts with "fwd:" in any
    // case.
    DeepTest::check(u"Forward: subject gets “Fwd:”"_qs,
                    forward.subject() == u"Fwd: "_qs + chosen.subject || chosen.subject.toLower().startsWith(u"fwd:"_qs),
                    [&] { return forward.subject(); });
    DeepTest::check(u"Forward: nobody is filled in"_qs, forward.to().isEmpty() && forward.cc().isEmpty());
    DeepTest::check(u"Forward: the original is included"_qs, forward.quoteHTML().contains(u"Forwarded message"_qs));
}

// Forwarding takes along only attachments whose copy is on disk.
void checkForwardedFiles(MailStore &store, const MessageSummary &chosen, const QString &testFile)
{
    const MessageBody *held = store.body(chosen.id);
    // The body is copied here because setBody below replaces the entry that held points to.
    const std::optional<MessageBody> kept = held ? std::optional(*held) : std::nullopt;
    MessageBody body;
    if (kept)
        body = *kept;
    else
        body.text = u"Hello"_qs;
    // Three cases: a file that exists, a path that doesn't exist, and no local path. Only the
    // first may be forwarded.
    body.attachments = {pdfAttachment(u"Real.pdf"_qs, testFile), pdfAttachment(u"Gone.pdf"_qs, u"/nonexistent/Gone.pdf"_qs),
                        pdfAttachment(u"Sample.pdf"_qs, std::nullopt)};
    store.setBody(chosen.id, body);
    const std::shared_ptr<ComposerModel> forward
        = DeepTest::composerFor(store, DeepTest::composeRequest(ComposeRequest::Kind::forward, chosen.id));
    QStringList names;
    for (const Attachment &attachment : forward->attachments())
        names.append(attachment.filename);
    DeepTest::check(u"Forward: a downloaded attachment goes along, a missing one doesn't"_qs,
                    names == QStringList{u"Real.pdf"_qs}, [&] { return names.join(u','); });
    restoreBody(store, chosen.id, kept);
}

std::optional<Attachment> stageFile(MailStore &store, const QString &path)
{
    const AttachmentStaging::Staged staged
        = AttachmentStaging::stageNow(path, StagedCopies::folder(store.persistence().root()));
    // Only the Attachment alternative of the staging result counts as success. Any other
    // alternative gives nullopt.
    const Attachment *attachment = std::get_if<Attachment>(&staged);
    return attachment ? std::optional(*attachment) : std::nullopt;
}

std::optional<Attachment> checkStaging(MailStore &store, const QString &testFile)
{
    const std::optional<Attachment> staged = stageFile(store, testFile);
    // "%PDF-1.4 test" is 13 bytes, so the staged copy must report size 13 and keep the test file's
    // name.
    DeepTest::check(u"Quick reply attach: copied under its own name, with size and type"_qs,
                    staged && staged->filename == QFileInfo(testFile).fileName() && staged->size == 13
                        && staged->mimeType == u"application/pdf"_qs && staged->localPath
                        && QFileInfo::exists(*staged->localPath),
                    [&] { return staged ? staged->filename : u"nil"_qs; });
    DeepTest::check(u"Quick reply attach: a missing file is skipped"_qs, !stageFile(store, u"/nonexistent/x.pdf"_qs));
    return staged;
}

// The first occurrence of `word` selected.
void selectFirst(TextView &view, const QString &word)
{
    // Every word passed in occurs in formattedText, so indexOf finds a real start position.
    const int start = int(view.document()->toPlainText().indexOf(word));
    view.select(start, start + int(word.size()));
}

QString formattedHTML(MailStore &store)
{
    const std::unique_ptr<QTextDocument> document = RichText::plain(formattedText);
    TextView view(document.get());
    selectFirst(view, u"Red"_qs);
    TextFormat::colour(view, colorFromHex(0xE5484D, 1));
    selectFirst(view, u"marked"_qs);
    TextFormat::highlight(view, colorFromHex(0xFFF3A3, 1));
    selectFirst(view, u"bold"_qs);
    TextFormat::toggle(view, TextFormat::Trait::bold);
    // "word, bold" overlaps the bolded word, so that word ends up both bold and underlined.
    selectFirst(view, u"word, bold"_qs);
    TextFormat::toggle(view, TextFormat::Line::underline);
    QList<Attachment> inlineOut;
    return RichText::html(*document, StagedCopies::folder(store.persistence().root()), inlineOut);
}

// The message bytes as text with quoted-printable soft breaks and encoded equals signs undone.
QString sentText(const QString &html)
{
    OutgoingMessage message;
    message.accountID = u"a"_qs;
    message.from = {u"A"_qs, u"a@example.com"_qs};
    message.to = {MailAddress{u"B"_qs, u"b@example.org"_qs}};
    message.subject = u"x"_qs;
    message.html = html;
    message.text = formattedText;
    return QString::fromUtf8(MIMEBuilder::build(message, u"<format@example.com>"_qs, {}, false))
        .remove(u"=\r\n"_qs)
        .replace(u"=3D"_qs, u"="_qs);
}

void checkFormatting(MailStore &store)
{
    const QString html = formattedHTML(store);
    const auto shown = [&html] { return html; };
    DeepTest::check(u"Format: text colour is in the sent HTML"_qs, html.contains(u"color:#E5484D\">Red"_qs), shown);
    DeepTest::check(u"Format: highlight is in the sent HTML"_qs, html.contains(u"background:#FFF3A3\">marked"_qs),
                    shown);
    DeepTest::check(u"Format: bold and underline are in the sent HTML"_qs,
                    html.contains(u"<b>bold</b>"_qs) && html.contains(u"<u>"_qs), shown);
    // Words that were never coloured must not get an explicit black or white colour.
    DeepTest::check(u"Format: plain words stay plain"_qs,
                    !html.contains(u"color:#000000"_qs) && !html.contains(u"color:#FFFFFF"_qs), shown);
    const QString text = sentText(html);
    // The styles must survive MIME encoding, not only appear in the composer's HTML.
    DeepTest::check(u"Format: the colours go out in the message itself"_qs,
                    text.contains(u"color:#E5484D"_qs) && text.contains(u"background:#FFF3A3"_qs));
}

} // namespace

std::shared_ptr<ComposerModel> DeepTest::composerForwarding(MailStore &store, const MessageSummary &chosen)
{
    // The changed subject is written into the store so the reply reads "RE: Plans". The original
    // is put back before the forward is built.
    MessageSummary plans = chosen;
    plans.subject = u"RE: Plans"_qs;
    store.setMessage(plans);
    const std::shared_ptr<ComposerModel> reply = composerFor(store, composeRequest(ComposeRequest::Kind::reply, chosen.id));
    check(u"“RE: Plans” isn't made “Re: RE: Plans”"_qs, reply->subject() == u"RE: Plans"_qs);

    store.setMessage(chosen);
    std::shared_ptr<ComposerModel> forward = composerFor(store, composeRequest(ComposeRequest::Kind::forward, chosen.id));
    checkSubjects(chosen, *forward);

    // A unique name keeps runs from clashing. The file is removed before returning.
    const QString testFile = QDir::temp().filePath(u"wrenfield-deeptest-"_qs + Uuid::make() + u".pdf"_qs);
    if (QFile file(testFile); file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4 test");
    checkForwardedFiles(store, chosen, testFile);
    const std::optional<Attachment> staged = checkStaging(store, testFile);
    checkFormatting(store);

    // The staged copy lives under the persistence root rather than the temp folder, so it is
    // removed separately.
    if (staged && staged->localPath)
        QFile::remove(*staged->localPath);
    QFile::remove(testFile);
    return forward;
}
