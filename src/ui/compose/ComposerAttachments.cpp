#include "ComposerAttachments.h"

#include "ComposerModel.h"

#include <QLocale>
#include <QVariantMap>

ComposerAttachments::ComposerAttachments(QObject *parent) : SessionBinding(parent) {}

QVariantList ComposerAttachments::chips() const
{
    const std::shared_ptr<ComposerModel> model = this->model();
    if (!model)
        return {};
    QVariantList chips;
    for (const Attachment &each : model->attachments()) {
        chips.append(QVariantMap{{u"id"_qs, each.id},
                                 {u"name"_qs, each.filename},
                                 {u"icon"_qs, each.icon()},
                                 {u"size"_qs, sizeText(each.size)}});
    }
    return chips;
}

bool ComposerAttachments::accepting() const
{
    const std::shared_ptr<ComposerModel> model = this->model();
    return model && !model->savingDraft() && !model->closing();
}

void ComposerAttachments::attach(const QList<QUrl> &urls)
{
    // The panel answers later: the composer may have started a draft upload or closed meanwhile.
    if (!accepting() || urls.isEmpty())
        return;
    model()->addFiles(urls);
}

void ComposerAttachments::remove(const QString &id)
{
    if (const std::shared_ptr<ComposerModel> model = this->model())
        model->removeAttachment(id);
}

QString ComposerAttachments::sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
