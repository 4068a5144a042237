// The reader page built from hostile names, addresses, subjects, file names, codes and bodies. Besides
// memory errors, checks with an HTML5 parser that the page carries no handler outside the set it wrote,
// no script without its nonce, and that its mail frames carry no handler or script at all.
#include "ReaderPage.h"
#include "ReaderPageFixture.h"

#include <gumbo.h>

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Fields separated by NUL: name, address, subject, file name, code, body HTML.
    const QStringList fields = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QChar(0));
    auto field = [&](int i) { return fields.value(i); };

    ReaderPageInput input;
    input.targetLanguageName = field(2);
    MessageSummary message;
    message.id = u"m"_qs;
    message.from = {field(0), field(1)};
    message.to = {{field(0), field(1)}, {QString(), field(0)}};
    message.subject = field(2);
    message.preview = field(2);
    message.code = field(4);
    message.listUnsubscribe = field(1);
    message.seen = false;
    MessageBody body;
    body.html = field(5);
    Attachment attachment;
    attachment.filename = field(3);
    body.attachments = {attachment};
    input.bodies.insert(message.id, body);
    MessageSummary plain = message;
    plain.id = u"p"_qs;
    MessageBody text;
    text.text = field(5);
    input.bodies.insert(plain.id, text);

    const ReaderPage::Page page = ReaderPage::build({message, plain}, message, input);
    ReaderPageFixture::eachElement(page.html, [&](const GumboElement &element) {
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (QByteArray(attribute->name).startsWith("on") && !page.handlers.contains(QString::fromUtf8(attribute->value)))
                abort();
        }
        if (element.tag == GUMBO_TAG_SCRIPT) {
            const GumboAttribute *nonce = gumbo_get_attribute(&element.attributes, "nonce");
            if (!nonce || QString::fromUtf8(nonce->value) != page.nonce)
                abort();
        }
    });
    const QStringList frames = ReaderPageFixture::frameDocuments(page.html);
    if (frames.size() != 2)
        abort();
    for (const QString &frame : frames)
        ReaderPageFixture::eachElement(frame, [](const GumboElement &element) {
            if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_IFRAME || element.tag == GUMBO_TAG_OBJECT
                || element.tag == GUMBO_TAG_EMBED)
                abort();
            for (unsigned i = 0; i < element.attributes.length; ++i)
                if (QByteArray(static_cast<const GumboAttribute *>(element.attributes.data[i])->name).startsWith("on"))
                    abort();
        });
    return 0;
}
