/*
 * Reads, writes and hashes Account through a single field table, and derives the sending address
 * and the submission server and login from the stored fields.
 */
#include "Account.h"

#include "JsonCodec.h"

#include "UnicodeText.h"

namespace {
// This one list drives reading, writing and hashing alike, so a field added here takes part in all
// three; the strings are the JSON keys.
constexpr auto accountFields = std::make_tuple(
    JsonCodec::JsonField{"id", &Account::id},
    JsonCodec::JsonField{"name", &Account::name},
    JsonCodec::JsonField{"email", &Account::email},
    JsonCodec::JsonField{"senderName", &Account::senderName},
    JsonCodec::JsonField{"provider", &Account::provider},
    JsonCodec::JsonField{"imap", &Account::imap},
    JsonCodec::JsonField{"smtp", &Account::smtp},
    JsonCodec::JsonField{"username", &Account::username},
    JsonCodec::JsonField{"auth", &Account::auth},
    JsonCodec::JsonField{"isDemo", &Account::isDemo},
    JsonCodec::JsonField{"inAllInboxes", &Account::inAllInboxes},
    JsonCodec::JsonField{"aliases", &Account::aliases},
    JsonCodec::JsonField{"profilePhoto", &Account::profilePhoto},
    JsonCodec::JsonField{"signatureID", &Account::signatureID},
    JsonCodec::JsonField{"colorIndex", &Account::colorIndex},
    JsonCodec::JsonField{"roleOverrides", &Account::roleOverrides},
    JsonCodec::JsonField{"createdAt", &Account::createdAt});
} // namespace

std::optional<Account> Account::fromJson(const rapidjson::Value &json, QString *error)
{
    return JsonCodec::readRecord<Account>(json, accountFields, "Account", error);
}

void Account::toJson(JsonWriter &writer) const
{
    JsonCodec::writeRecord(writer, *this, accountFields);
}

size_t qHash(const Account &account, size_t seed)
{
    return JsonCodec::hashRecord(account, accountFields, seed);
}

namespace {
// Microsoft's personal accounts (outlook.com, hotmail.com) refuse OAuth submission on the
// Microsoft 365 host that the setup presets store; they must send through their own host.
const QString microsoft365SmtpHost = u"smtp.office365.com"_qs;
const QString personalMicrosoftSmtpHost = u"smtp-mail.outlook.com"_qs;
} // namespace

MailAddress Account::address() const
{
    // Both parts are trimmed, so stray spaces in the stored name or email never reach the address.
    return MailAddress{UnicodeText::trimmed(senderName), UnicodeText::trimmed(email)};
}

ServerConfig Account::smtpServer() const
{
    // Only the exact stored Microsoft 365 preset (Outlook provider, OAuth, that host, port 587,
    // STARTTLS) is rerouted; any other host, port or security is returned unchanged.
    if (provider == ProviderKind::outlook && auth == AuthKind::oauth2 && smtp.host == microsoft365SmtpHost
        && smtp.port == 587 && smtp.security == Security::starttls) {
        return ServerConfig{personalMicrosoftSmtpHost, 587, Security::starttls};
    }
    return smtp;
}

QString Account::smtpUsername() const
{
    // iCloud submission wants the full address where IMAP accepts the bare user name.
    if (provider == ProviderKind::icloud && !username.contains(u'@'))
        return email;
    return username;
}
