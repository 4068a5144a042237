#include "DeepTest.h"

#include "AppIcon.h"
#include "MailStore.h"
#include "OpenReader.h"
#include "SenderPhotos.h"

#include <QDeadlineTimer>

#include <chrono>

namespace {

// What the main window's reader shows as the first message's avatar picture.
const QString avatarProbe = u"document.querySelector('.msg .av img')?.getAttribute('src') || ''"_qs;
// How long the open page is given to show the new picture: a loaded machine redraws it late.
constexpr std::chrono::seconds photoUpdateTime{15};
// The reader's page for the sent message is waited for this many tenths of a second at most before
// the picture is set, so that the check sees an update of an open page and not a first load.
constexpr int sentPageWaits = 100;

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
    co_await sleep(1);
    for (int wait = 0; wait < sentPageWaits && !OpenReader::showsLoaded(sent->id); ++wait)
        co_await sleep(0.1);

    setPhoto(store, position, picture);
    check(u"Account photo is available for the sender address"_qs,
          !SenderPhotos::shared().image(sent->from.email.toUpper()).isNull());

    bool updated = false;
    for (const QDeadlineTimer deadline(photoUpdateTime); !updated && !deadline.hasExpired();) {
        const QVariant source = co_await OpenReader::firstAnswer(avatarProbe, [](const QVariant &answer) {
            return answer.toString().startsWith(u"data:image/png;base64,");
        });
        updated = source.isValid();
        if (!updated)
            co_await sleep(0.1);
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
