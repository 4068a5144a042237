/*
 * Adapts one registered composer to its window. Every read and write looks the model up by id, so
 * once the registry drops the composer, reads give empty values and writes do nothing. Two
 * questions run through this object. The no-attachment question is held as a pending send until
 * sendAnyway or keepEditing. The keep-as-draft sheet is raised by requestClose or askBeforeQuit
 * and settled by answer. A quit waiting on the sheet sits in m_quit and is called at most once,
 * through settleQuit.
 */
#include "ComposerSession.h"

#include "ComposerModel.h"
#include "ComposerRegistry.h"
#include "SettingsOpener.h"

ComposerSession::ComposerSession(ComposerRegistry &registry, const QString &id, QObject *parent)
    : QObject(parent), m_registry(&registry), m_id(id),
      // Taken once: the title does not follow the subject while the user types.
      m_title(registry.model(id) ? registry.model(id)->windowTitle() : QString()),
      m_startsInTo(registry.model(id) && registry.model(id)->to().isEmpty())
{
    // Connected only if the model exists now; a composer unknown at construction never drives
    // composerChanged.
    if (const std::shared_ptr<ComposerModel> composer = model())
        connect(composer.get(), &ComposerModel::changed, this, &ComposerSession::composerChanged);
}

ComposerSession::~ComposerSession()
{
    // A window gone while a quit waited on it has nothing left to keep.
    settleQuit(true);
}

std::shared_ptr<ComposerModel> ComposerSession::model() const
{
    return m_registry ? m_registry->model(m_id) : nullptr;
}

QString ComposerSession::subject() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    return composer ? composer->subject() : QString();
}

void ComposerSession::setSubject(const QString &subject)
{
    // Comparing first means a QML write-back of the shown value causes no model change.
    if (const std::shared_ptr<ComposerModel> composer = model(); composer && composer->subject() != subject)
        composer->setSubject(subject);
}

bool ComposerSession::showCcBcc() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    return composer && composer->showCcBcc();
}

void ComposerSession::setShowCcBcc(bool show)
{
    if (const std::shared_ptr<ComposerModel> composer = model(); composer && composer->showCcBcc() != show)
        composer->setShowCcBcc(show);
}

bool ComposerSession::savingDraft() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    return composer && composer->savingDraft();
}

QList<MailAddress> ComposerSession::recipients(const QString &row) const
{
    const std::shared_ptr<ComposerModel> composer = model();
    if (!composer)
        return {};
    // Any row name other than "cc" or "bcc", an empty or misspelt one included, reads as "to".
    return row == u"cc" ? composer->cc() : row == u"bcc" ? composer->bcc() : composer->to();
}

void ComposerSession::setRecipients(const QString &row, QList<MailAddress> addresses)
{
    const std::shared_ptr<ComposerModel> composer = model();
    // An unchanged list writes nothing; as in reading, an unknown row name writes To.
    if (!composer || recipients(row) == addresses)
        return;
    if (row == u"cc")
        composer->setCc(std::move(addresses));
    else if (row == u"bcc")
        composer->setBcc(std::move(addresses));
    else
        composer->setTo(std::move(addresses));
}

bool ComposerSession::isReply() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    return composer && composer->isReply();
}

QString ComposerSession::notice() const
{
    const std::shared_ptr<ComposerModel> composer = model();
    return composer ? composer->notice().value_or(QString()) : QString();
}

void ComposerSession::clearNotice()
{
    if (const std::shared_ptr<ComposerModel> composer = model())
        composer->clearNotice();
}

void ComposerSession::send(std::optional<double> at, std::optional<bool> archive)
{
    const std::shared_ptr<ComposerModel> composer = model();
    // A send while the question is showing is ignored, so a second press cannot queue another.
    if (!composer || m_pendingSend)
        return;
    // The model asks synchronously; the alert answers later, so it says no now and sends again on
    // "Send Anyway".
    composer->setConfirmNoAttachment([self = QPointer<ComposerSession>(this), at, archive] {
        if (self) {
            self->m_pendingSend = PendingSend{at, archive};
            emit self->askingNoAttachmentChanged();
        }
        return false;
    });
    composer->send(at, archive);
}

void ComposerSession::sendAnyway()
{
    // Cleared before anything else, so the question closes even when the send is then dropped.
    const std::optional<PendingSend> pending = std::exchange(m_pendingSend, std::nullopt);
    if (!pending)
        return;
    emit askingNoAttachmentChanged();
    const std::shared_ptr<ComposerModel> composer = model();
    // A composer that closed meanwhile sends nothing.
    if (!composer || composer->closing())
        return;
    // An always-yes check lets the repeated send pass the attachment test with the same at and
    // archive.
    composer->setConfirmNoAttachment([] { return true; });
    composer->send(pending->at, pending->archive);
}

void ComposerSession::keepEditing()
{
    if (std::exchange(m_pendingSend, std::nullopt))
        emit askingNoAttachmentChanged();
}

void ComposerSession::setListShowing(const QString &row, bool showing)
{
    // Example: with "to" open, "cc" showing opens "cc". "to" hiding then changes nothing, since
    // only the open row's hiding clears the list. "cc" hiding then leaves it empty.
    const QString open = showing ? row : m_listOpen == row ? QString() : m_listOpen;
    if (open == m_listOpen)
        return;
    m_listOpen = open;
    emit listOpenChanged();
}

void ComposerSession::openSettings()
{
    SettingsOpener::open();
}

void ComposerSession::requestClose()
{
    // A second close while the sheet is up is ignored. Any registry answer other than askKeepDraft
    // raises no sheet.
    if (!m_registry || m_asking)
        return;
    if (m_registry->requestClose(m_id) == ComposerRegistry::CloseAnswer::askKeepDraft)
        setAsking(true);
}

void ComposerSession::answer(ComposerSession::Answer answer)
{
    if (!m_asking)
        return;
    setAsking(false);
    // With the registry gone nothing can be saved or closed, so a waiting quit is let go on.
    if (!m_registry) {
        settleQuit(true);
        return;
    }
    // Cancel, and any other value, map to cancel.
    const auto keep = answer == SaveDraft ? ComposerRegistry::KeepDraft::saveDraft
                      : answer == Discard ? ComposerRegistry::KeepDraft::discard
                                          : ComposerRegistry::KeepDraft::cancel;
    // The registry closes this window (and may delete this session) before `done` runs.
    m_registry->answerKeepDraft(m_id, keep, [self = QPointer<ComposerSession>(this)](bool closed) {
        // A waiting quit goes on only if the registry reports the window closed; a cancel passes
        // false.
        if (self)
            self->settleQuit(closed);
    });
}

void ComposerSession::askBeforeQuit(std::function<void(bool)> go)
{
    const std::shared_ptr<ComposerModel> composer = model();
    // Nothing to keep: no composer, one already closing, or one without content lets the quit go
    // on at once.
    if (!composer || composer->closing() || !composer->hasContent()) {
        go(true);
        return;
    }
    // A draft upload under way: its end decides nothing here, so the quit waits for no question.
    if (composer->savingDraft()) {
        go(false);
        return;
    }
    // An earlier quit still waiting is told no before the new one replaces it.
    settleQuit(false);
    m_quit = std::move(go);
    setAsking(true);
    // A window behind the main one or minimised would make the quit seem ignored.
    bringForward();
}

void ComposerSession::setAsking(bool asking)
{
    if (m_asking == asking)
        return;
    m_asking = asking;
    emit askingKeepDraftChanged();
}

void ComposerSession::settleQuit(bool go)
{
    // Emptied before the call, so a callback that re-enters finds nothing waiting, and each
    // callback runs at most once.
    if (std::function<void(bool)> quit = std::exchange(m_quit, {}))
        quit(go);
}
