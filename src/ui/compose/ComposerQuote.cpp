/*
 * Mirrors the composer's quote and whether it shows, converting the quote's HTML to text only when
 * a different quote arrives.
 */
#include "ComposerQuote.h"

#include "ComposerModel.h"
#include "HTMLText.h"

ComposerQuote::ComposerQuote(QObject *parent) : SessionBinding(parent) {}

void ComposerQuote::refresh()
{
    const std::shared_ptr<ComposerModel> model = this->model();
    const QString html = model ? model->quoteHTML() : QString();
    // The composer hands out the same shared string until its quote changes.
    if (!html.isSharedWith(m_html) && html != m_html) {
        m_html = html;
        m_text = HTMLText::toText(m_html);
        emit textChanged();
    }
    announce(m_open, model && model->showQuote(), &ComposerQuote::openChanged);
}

void ComposerQuote::setOpen(bool open)
{
    // Writes through only on a real change, so a binding echoing the shown value leaves the model
    // untouched.
    if (const std::shared_ptr<ComposerModel> model = this->model();
        model && model->showQuote() != open)
        model->setShowQuote(open);
}

QString ComposerQuote::toggleText() const
{
    return m_open ? u"Hide the quoted message"_qs : u"Show the quoted message"_qs;
}
