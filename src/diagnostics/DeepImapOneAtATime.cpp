#include "DeepTest.h"

#include "IMAPClient.h"
#include "MockIMAPServer.h"

#include <QElapsedTimer>
#include <QStringList>

#include <memory>

namespace {

// Every answer of the loopback server comes this long after the command or the answer before it, so
// commands that overlap on the wire show up as mixed or missing answers.
constexpr double answerDelay = 0.08;
const QString separator = u" | "_qs;

QCoro::Task<> connectInto(IMAPClient *client, std::shared_ptr<std::exception_ptr> failure)
{
    try {
        co_await client->connect();
    } catch (...) {
        *failure = std::current_exception();
    }
}

// The tagged answer's text, appended when the command finishes; a failure (a time-out, say) is kept
// in `failures`.
QCoro::Task<> noopInto(IMAPClient *client, std::shared_ptr<QStringList> lines, std::shared_ptr<QStringList> failures)
{
    try {
        const IMAPClient::RunResult result = co_await client->run(u"NOOP"_qs);
        lines->append(result.tagged.line);
    } catch (const std::exception &error) {
        failures->append(QString::fromUtf8(error.what()));
    } catch (...) {
        failures->append(u"failed"_qs);
    }
}

// Whether the NOOP ended in an error.
QCoro::Task<> noopFailing(IMAPClient *client, std::shared_ptr<bool> failed)
{
    try {
        co_await client->run(u"NOOP"_qs);
    } catch (...) {
        *failed = true;
    }
}

// The second non-empty line of a fetched message (its "X-Folder:" header), or all of it.
QString folderLine(const QString &message)
{
    const QStringList lines = message.split(u"\r\n"_qs, Qt::SkipEmptyParts);
    return lines.size() < 2 ? message : lines[1];
}

} // namespace

QCoro::Task<QString> DeepTest::openInFolder(IMAPClient &client, QString folder, quint32 uid)
{
    co_await client.beginOperation();
    std::optional<QByteArray> message;
    try {
        co_await client.select(folder, false, false);
        message = co_await client.fetchFull(uid);
    } catch (...) {
        message.reset();
    }
    client.endOperation();
    co_return message ? QString::fromUtf8(*message) : u"failed"_qs;
}

// One connection shared by callers that sign in, send commands and open folders at the same moment.
QCoro::Task<> DeepTest::imapOneAtATime()
{
    header(u"\nIMAP: one command at a time"_qs);

    MockIMAPServer server(answerDelay, std::nullopt, false, std::nullopt);
    quint16 port = 0;
    try {
        port = server.start();
    } catch (const LoopbackListener::ListenError &) {
        setupFailed(u"Mock IMAP server starts"_qs, QString());
        co_return;
    }
    IMAPClient client(ServerConfig{u"127.0.0.1"_qs, port, Security::none}, u"test"_qs, u"pw"_qs, std::nullopt);

    auto firstFailure = std::make_shared<std::exception_ptr>();
    auto secondFailure = std::make_shared<std::exception_ptr>();
    QCoro::Task<> first = connectInto(&client, firstFailure);
    QCoro::Task<> second = connectInto(&client, secondFailure);
    co_await std::move(first);
    co_await std::move(second);
    const bool connected = !*firstFailure && !*secondFailure;
    check(u"Two callers connecting at once share one connection"_qs, connected);
    if (!connected) {
        server.stop();
        co_return;
    }

    QElapsedTimer sinceNoops;
    sinceNoops.start();
    auto lines = std::make_shared<QStringList>();
    auto noopFailures = std::make_shared<QStringList>();
    std::vector<QCoro::Task<>> noops;
    for (int i = 0; i < 6; ++i)
        noops.push_back(noopInto(&client, lines, noopFailures));
    for (QCoro::Task<> &noop : noops)
        co_await std::move(noop);
    check(u"Six commands at once all finish"_qs, lines->size() == 6,
          [=] { return QString::number(lines->size()) + u" of 6"_qs; });
    const qsizetype distinct = QSet<QString>(lines->cbegin(), lines->cend()).size();
    check(u"…each with its own answer"_qs, lines->size() == 6 && distinct == 6, [=] { return lines->join(separator); });
    const QString noopsTook = seconds(sinceNoops);
    check(u"…without waiting for a timeout"_qs, noopFailures->isEmpty(), [=] { return noopFailures->join(separator); });

    QCoro::Task<QString> inbox = openInFolder(client, u"INBOX"_qs, 1);
    QCoro::Task<QString> allMail = openInFolder(client, u"[Gmail]/All Mail"_qs, 2);
    QCoro::Task<QString> sent = openInFolder(client, u"Sent"_qs, 3);
    const QString inboxMessage = co_await std::move(inbox);
    const QString allMailMessage = co_await std::move(allMail);
    const QString sentMessage = co_await std::move(sent);
    check(u"A mail opened during another folder's work comes from its own folder"_qs,
          inboxMessage.contains(u"X-Folder: INBOX") && allMailMessage.contains(u"X-Folder: [Gmail]/All Mail")
              && sentMessage.contains(u"X-Folder: Sent"),
          [=] {
              return QStringList{folderLine(inboxMessage), folderLine(allMailMessage), folderLine(sentMessage)}.join(
                  separator);
          });

    QElapsedTimer sinceArchive;
    sinceArchive.start();
    const int pipelinedBefore = server.pipelined();
    std::optional<QByteArray> archived;
    try {
        archived = co_await client.fetchFull(9, u"Archive"_qs);
    } catch (...) {
        archived.reset();
    }
    const QString archiveTook = seconds(sinceArchive);
    // Together: the fetch reached the server while the answer to the select was still held back.
    const int pipelined = server.pipelined() - pipelinedBefore;
    check(u"A mail in another folder: folder opened and mail fetched together"_qs,
          archived && QString::fromUtf8(*archived).contains(u"X-Folder: Archive") && pipelined == 1,
          [=] { return QString::number(pipelined) + u" sent without waiting"_qs; });
    check(u"…and the folder is then known to be open"_qs, client.selected == u"Archive"_qs);

    std::optional<QByteArray> missing;
    try {
        missing = co_await client.fetchFull(9, u"Missing"_qs);
    } catch (...) {
        missing.reset();
    }
    check(u"A folder that can't be opened gives nothing, not a mail from the folder before"_qs, !missing);
    check(u"…and no folder counts as open"_qs, !client.selected || client.selected->isEmpty());

    // A disconnect that queued behind the command would let it finish first; one that does not wait
    // closes the connection under it.
    QElapsedTimer sinceDisconnect;
    sinceDisconnect.start();
    auto cutOff = std::make_shared<bool>(false);
    QCoro::Task<> running = noopFailing(&client, cutOff);
    co_await client.disconnect();
    co_await std::move(running);
    check(u"Disconnecting doesn't wait behind a command"_qs, *cutOff);
    note(u"Six commands, a folder opened with its mail, a disconnect"_qs,
         noopsTook + u", "_qs + archiveTook + u", "_qs + seconds(sinceDisconnect));

    server.stop();
}
