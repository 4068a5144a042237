#include "RichText.h"

#include <QTextDocument>

namespace RichText {

QString html(const QTextDocument &, const QString &, QList<Attachment> &, double, const std::function<QString()> &)
{
    return {};
}

std::unique_ptr<QTextDocument> attributed(const QString &, double)
{
    return std::make_unique<QTextDocument>();
}

std::unique_ptr<QTextDocument> plain(const QString &, double)
{
    return std::make_unique<QTextDocument>();
}

}
