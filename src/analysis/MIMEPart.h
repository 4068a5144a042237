#pragma once

#include "ByteSlice.h"
#include "HeaderBlock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One node of a message's MIME tree (RFC 2045, RFC 2046). Every field but `children` is derived from the
// headers when the node is made; the parser fills `children` once, right after.
struct MIMEPart {
    HeaderBlock headers;
    // Lower-cased type/subtype without parameters; the default type when Content-Type is missing or empty,
    // "text/plain" when its value is not of the form type/subtype (RFC 2045 section 5.2).
    QString contentType;
    QHash<QString, QString> params;
    // Lower-cased; empty when Content-Disposition is missing.
    QString disposition;
    QHash<QString, QString> dispositionParams;
    // Content-Transfer-Encoding as written.
    std::optional<QString> transferEncoding;
    // The body as it stands in the message, still transfer-encoded: a slice of the message's buffer.
    ByteSlice rawBody;
    // The parts of a multipart body, or the root of a nested message.
    QList<std::shared_ptr<const MIMEPart>> children;

    // `defaultType` is "text/plain" but inside a multipart/digest (RFC 2046 section 5.1.5).
    MIMEPart(HeaderBlock headerBlock, ByteSlice body, QStringView defaultType = u"text/plain");

    // Content-Disposition's filename, else Content-Type's name, with encoded words decoded. An empty
    // value counts as no name, so the next one is tried.
    std::optional<QString> filename() const;
    // The body transfer-decoded.
    QByteArray decodedBody() const;
    // The body transfer-decoded and converted from its charset.
    QString text() const;
    bool isAttachment() const;
};
