// Address lists and every record decoder. The first byte picks the target; the rest is the
// header text or the JSON. A record that decodes must encode and decode back to itself; a
// summaries file reads the same through the document and straight from the parser's events.
#include "AppSettings.h"
#include "Account.h"
#include "ActivityItem.h"
#include "Folder.h"
#include "JsonCodec.h"
#include "ListFilter.h"
#include "MailLabel.h"
#include "MailboxSelection.h"
#include "MessageBody.h"
#include "MessageSummary.h"
#include "Note.h"
#include "OutgoingMessage.h"
#include "SignInCode.h"
#include "Signature.h"
#include "SmartFolder.h"
#include "Template.h"
#include "Workspace.h"

#include <cstdint>
#include <cstdlib>

namespace {

void parseAddresses(QByteArrayView bytes)
{
    for (const MailAddress &address : MailAddress::parseList(QString::fromUtf8(bytes))) {
        if (address.email.isEmpty())
            std::abort();
        (void)address.display();
        (void)address.plain();
        (void)address.firstName();
        (void)address.domain();
        (void)address.isValid();
        (void)address.id();
    }
    (void)MailAddress::parseOne(QString::fromUtf8(bytes));
}

template <typename T>
void roundTrip(QByteArrayView json)
{
    QString error;
    const std::optional<T> decoded = JsonCodec::decode<T>(json, &error);
    if (!decoded) {
        if (error.isEmpty())
            std::abort();
        return;
    }
    const std::optional<QByteArray> encoded = JsonCodec::encode(*decoded, &error);
    if (!encoded)
        std::abort();
    const std::optional<T> again = JsonCodec::decode<T>(*encoded, &error);
    if (!again || !(*again == *decoded))
        std::abort();
}

// The store's direct reader of summaries files takes only texts the document reader takes, and reads them the same.
void summariesFromEvents(QByteArrayView json)
{
    QList<MessageSummary> direct;
    if (!JsonCodec::decodeRecords(json, direct))
        return;
    const std::optional<QList<MessageSummary>> viaDocument = JsonCodec::decode<QList<MessageSummary>>(json);
    if (!viaDocument || !(*viaDocument == direct))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 20) {
    case 0:
        parseAddresses(rest);
        break;
    case 1:
        roundTrip<MailAddress>(rest);
        break;
    case 2:
        roundTrip<Account>(rest);
        break;
    case 3:
        roundTrip<Folder>(rest);
        break;
    case 4:
        roundTrip<MessageSummary>(rest);
        break;
    case 5:
        roundTrip<MessageBody>(rest);
        break;
    case 6:
        roundTrip<OutgoingMessage>(rest);
        break;
    case 7:
        roundTrip<ActivityItem>(rest);
        break;
    case 8:
        roundTrip<SignInCode>(rest);
        break;
    case 9:
        roundTrip<MailboxSelection>(rest);
        break;
    case 10:
        roundTrip<MailLabel>(rest);
        break;
    case 11:
        roundTrip<SmartFolder>(rest);
        break;
    case 12:
        roundTrip<Workspace>(rest);
        break;
    case 13:
        roundTrip<Template>(rest);
        break;
    case 14:
        roundTrip<Signature>(rest);
        break;
    case 15:
        roundTrip<Note>(rest);
        break;
    case 16:
        roundTrip<AppSettings>(rest);
        break;
    case 17:
        roundTrip<QList<MessageSummary>>(rest);
        summariesFromEvents(rest);
        break;
    case 18:
        roundTrip<QList<ListFilter>>(rest);
        break;
    default:
        roundTrip<QList<MailAddress>>(rest);
        break;
    }
    return 0;
}
