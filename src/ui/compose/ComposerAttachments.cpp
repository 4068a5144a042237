/*
 * Turns the bound composer model's attachments into chip maps, plus a flag for whether files may
 * be added; both are recomputed in refresh and passed to announce along with their change signals.
 * attach and remove forward the panel's and chips' requests to the model.
 */
#include "ComposerAttachments.h"

#include "ComposerModel.h"

#include <QLocale>
#include <QVariantMap>

ComposerAttachments::ComposerAttachments(QObject *parent) : SessionBinding(parent) {}

bool ComposerAttachments::accepts(const ComposerModel *model)
{
    // A null model refuses, as do a draft being saved and a composer closing.
    return model && !model->savingDraft() && !model->closing();
}

void ComposerAttachments::refresh()
{
    const std::shared_ptr<ComposerModel> model = this->model();
    QVariantList chips;
    // With no model, the chips list is empty.
    if (model) {
        for (const Attachment &each : model->attachments()) {
            chips.append(QVariantMap{{u"id"_qs, each.id},
                                     {u"name"_qs, each.filename},
                                     {u"icon"_qs, each.icon()},
                                     {u"size"_qs, sizeText(each.size)}});
        }
    }
    announce(m_chips, std::move(chips), &ComposerAttachments::chipsChanged);
    announce(m_accepting, accepts(model.get()), &ComposerAttachments::acceptingChanged);
}

void ComposerAttachments::attach(const QList<QUrl> &urls)
{
    // The panel answers later: the composer may have started a draft upload or closed meanwhile.
    const std::shared_ptr<ComposerModel> model = this->model();
    // An empty list is ignored, so the model's addFiles is not called.
    if (!accepts(model.get()) || urls.isEmpty())
        return;
    model->addFiles(urls);
}

void ComposerAttachments::remove(const QString &id)
{
    // With no model, nothing happens.
    if (const std::shared_ptr<ComposerModel> model = this->model())
        model->removeAttachment(id);
}

QString ComposerAttachments::sizeText(qint64 bytes)
{
    // SI units with one decimal in the current locale: for example, 12345 bytes reads "12.3 kB" in
    // English.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}
