// The connection test of a new account: incoming mail must work, sending is only tried.

#include "MailError.h"
#include "MicrosoftIMAPAccessError.h"
#include "SMTPClient.h"
#include "SyncEngine.h"

namespace {

// A null token means the caller can't cancel, so this only throws once a token exists and has been
// stopped.
void checkCancelled(const std::shared_ptr<StopToken> &cancel)
{
    if (cancel && cancel->stopped())
        throw MailError::cancelled();
}

} // namespace

QCoro::Task<std::optional<QString>> SyncEngine::test(Account account, QString secret, std::shared_ptr<StopToken> cancel)
{
    const std::shared_ptr<IMAPClient> client = imapClient(account, secret);
    std::exception_ptr failure;
    try {
        co_await client->connect();
        checkCancelled(cancel);
        // Listing folders after connecting shows that the login works and a command gets an
        // answer.
        co_await client->listFolders();
        co_await client->disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // No LOGOUT on a connection that failed or whose caller gave up.
        client->drop();
        // For OAuth2 only, a server error may be replaced by the explained error
        // MicrosoftIMAPAccessError::make builds; any other case falls through to rethrow the
        // original failure.
        if (account.auth == AuthKind::oauth2) {
            try {
                std::rethrow_exception(failure);
            } catch (const MailError &e) {
                if (e.kind == MailError::Kind::server)
                    if (auto explained = MicrosoftIMAPAccessError::make(e.text, account.imap.host, false))
                        throw *explained;
            } catch (...) {
            }
        }
        std::rethrow_exception(failure);
    }
    checkCancelled(cancel);

    try {
        // A sending failure doesn't fail the test: it is caught and turned into the notice below.
        co_await SMTPClient::send(account.smtpServer(), account.smtpUsername(), secret,
                                  account.auth == AuthKind::oauth2, QString(), {}, std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    // Once the caller has cancelled, it gets the cancelled error rather than a notice about
    // sending.
    checkCancelled(cancel);
    co_return u"Incoming mail connected. Sending couldn’t be verified: "_qs + MailError::describe(failure);
}

QCoro::Task<std::optional<QString>> SyncEngine::testAccount(Account account, QString secret, std::stop_token stop)
{
    const std::shared_ptr<StopToken> cancel = std::make_shared<StopToken>();
    // Stop requests come from the main thread, where the token's timer lives.
    std::stop_callback relay(stop, [cancel] { cancel->stop(); });
    std::optional<QString> notice = co_await test(std::move(account), std::move(secret), cancel);
    co_return notice;
}
