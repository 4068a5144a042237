#include "ComposerQuote.h"

#include "ComposerModel.h"
#include "HTMLText.h"

ComposerQuote::ComposerQuote(QObject *parent) : SessionBinding(parent) {}

bool ComposerQuote::present() const
{
    const std::shared_ptr<ComposerModel> model = this->model();
    return model && !model->quoteHTML().isEmpty();
}

bool ComposerQuote::open() const
{
    const std::shared_ptr<ComposerModel> model = this->model();
    return model && model->showQuote();
}

void ComposerQuote::setOpen(bool open)
{
    if (const std::shared_ptr<ComposerModel> model = this->model();
        model && model->showQuote() != open)
        model->setShowQuote(open);
}

QString ComposerQuote::toggleText() const
{
    return open() ? u"Hide the quoted message"_qs : u"Show the quoted message"_qs;
}

QString ComposerQuote::text() const
{
    const std::shared_ptr<ComposerModel> model = this->model();
    return model ? HTMLText::toText(model->quoteHTML()) : QString();
}
