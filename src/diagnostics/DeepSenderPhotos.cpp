#include "DeepTest.h"

#include "AppIcon.h"
#include "MailStore.h"
#include "OpenReader.h"
#include "ReaderViewCoordinator.h"
#include "SenderPhotos.h"

#include <QDeadlineTimer>

#include <chrono>

namespace {

// What the main window's reader shows as the first message's avatar picture.
const QString avatarProbe = u"document.querySelector('.msg .av img')?.getAttribute('src') || ''"_qs;
// How long the open page, and then its new picture, are waited for at most: each wait ends on the
// reader's own signal, so only a page that never loads or never redraws reaches it.
constexpr std::chrono::seconds readerWaitLimit{120};

void setPhoto(MailStore &store, qsizetype position, const std::optional<QByteArray> &photo)
{
    QList<Account> accounts = store.accounts();
    accounts[position].profilePhoto = photo;
    store.setAccounts(std::move(accounts));
}

} // namespace

QCoro::Task<> DeepTest::senderPhotos(MailStore &store)
{
    header(u"\nSender profile photos"_qs);

    std::optional<MessageSummary> sent;
    for (const MessageSummary &message : store.messages()) {
        if (store.role(message) == FolderRole::sent && store.accountDirectory().isMine(message.from)) {
            sent = message;
            break;
        }
    }
    qsizetype position = -1;
    for (qsizetype i = 0; sent && i < store.accounts().size(); ++i) {
        if (store.accounts().at(i).id == sent->accountID) {
            position = i;
            break;
        }
    }
    const std::optional<QByteArray> picture = SenderPhotos::pngData(AppIcon::image(64));
    if (!sent || position < 0 || !picture) {
        setupFailed(u"Sample has a sent message and profile image"_qs, QString());
        co_return;
    }

    const Account kept = store.accounts().at(position);
    OpenReader::mainWindow(store);
    show(store, MailboxSelection::allSent());
    store.open(sent->id);
    // The page is loaded before the picture is set, so that the check sees an update of an open page
    // and not a first load.
    co_await OpenReader::until([&sent] { return OpenReader::showsLoaded(sent->id); },
                               &ReaderViewCoordinator::pageReadyChanged, readerWaitLimit);

    // The reader says when it wrote a picture; the page is then asked what it shows, and asked again
    // after each later write (a reload in between writes the picture once more).
    bool written = false;
    QObject watch;
    for (ReaderViewCoordinator *reader : OpenReader::readers())
        QObject::connect(reader, &ReaderViewCoordinator::avatarsWritten, &watch, [&written] { written = true; });
    setPhoto(store, position, picture);
    check(u"Account photo is available for the sender address"_qs,
          !SenderPhotos::shared().image(sent->from.email.toUpper()).isNull());

    bool updated = false;
    const QDeadlineTimer deadline(readerWaitLimit);
    while (!updated) {
        const bool wrote = co_await OpenReader::until([&written] { return written; },
                                                      &ReaderViewCoordinator::avatarsWritten,
                                                      std::chrono::milliseconds(deadline.remainingTime()));
        if (!wrote)
            break;
        written = false;
        const QVariant source = co_await OpenReader::firstAnswer(avatarProbe, [](const QVariant &answer) {
            return answer.toString().startsWith(u"data:image/png;base64,");
        });
        updated = source.isValid();
    }
    check(u"The open reader updates after a profile photo is added"_qs, updated);

    setPhoto(store, position, std::nullopt);
    check(u"Removing the local account photo restores the fallback"_qs,
          SenderPhotos::shared().image(sent->from.email).isNull());

    QList<Account> accounts = store.accounts();
    if (position < accounts.size()) {
        accounts[position] = kept;
        store.setAccounts(std::move(accounts));
    }
}
