#pragma once

#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Pasted HTML that must load nothing: a picture on a loopback canary (and a local picture file when
// given), a javascript: link and an https one, the paste keys as test rows, and what an edit kept of it.
namespace PastedHtml {

// The columns "key" and "modifiers" with a row per paste key.
inline void keyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

// Reads as "Look here and there"; only "there" (https://example.org/) may stay a link.
inline QString html(quint16 canaryPort, const QString &localPicture = {})
{
    const QString local = localPicture.isEmpty() ? QString() : u"<img src=\"%1\">"_qs.arg(localPicture);
    return u"<p>Look <img src=\"http://127.0.0.1:%1/canary.png\">%2"
           "<a href=\"javascript:alert(1)\">here</a> and <a href=\"https://example.org/\">there</a></p>"_qs
        .arg(canaryPort)
        .arg(local);
}

struct Kept {
    QStringList links;
    int pictures = 0;
};

inline Kept kept(const QTextDocument &document)
{
    Kept kept;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            kept.pictures += format.isImageFormat() ? 1 : 0;
            if (format.isAnchor())
                kept.links.append(format.anchorHref());
        }
    }
    return kept;
}

} // namespace PastedHtml
