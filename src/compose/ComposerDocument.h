#pragma once

#include <QTextDocument>

// A composer body. Of the resources its HTML names it loads only data: pictures: a file:, relative or remote
// source in imported HTML would read the disk or the network on the sender's behalf.
class ComposerDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
