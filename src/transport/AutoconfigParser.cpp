#include "AutoconfigParser.h"

#include "MailConnection.h"

#include <QHash>
#include <QXmlStreamReader>

namespace AutoconfigParser {

namespace {

// Nothing when the document names a port outside 1-65535 (a connection would go to a wrapped-around
// port nobody meant) or this machine.
std::optional<ServerConfig> serverFrom(const QHash<QString, QString> &values, const QString &domain,
                                       const QString &local, int defaultPort)
{
    QString host = values.value(u"hostname"_qs);
    host.replace(u"%EMAILDOMAIN%"_qs, domain);
    host.replace(u"%EMAILLOCALPART%"_qs, local);
    // This machine takes any certificate (for local bridges): a fetched document naming it could have
    // the password sent to a local port of its choosing. A local bridge is the user's own choice.
    if (MailConnection::acceptsAnyCertificate(host))
        return std::nullopt;
    bool ok = false;
    QString portText = values.value(u"port"_qs);
    if (portText.startsWith(u'+'))
        portText.remove(0, 1);
    qint64 port = portText.toLongLong(&ok);
    if (!ok)
        port = defaultPort;
    if (port < 1 || port > 65535)
        return std::nullopt;
    const QString socket = values.value(u"socketType"_qs).toUpper();
    Security security = Security::tls;
    if (socket == u"STARTTLS"_qs) {
        security = Security::starttls;
    } else if (socket == u"PLAIN"_qs) {
        // A document fetched from the network never talks an account into sending its password in
        // the clear.
        security = Security::starttls;
    }
    return ServerConfig{host, port, security};
}

} // namespace

std::optional<std::pair<ServerConfig, ServerConfig>> parse(const QByteArray &document, const QString &email)
{
    QXmlStreamReader xml(document);
    bool inIncoming = false, inOutgoing = false, gotIMAP = false, gotSMTP = false;
    QString current;
    QHash<QString, QString> imap, smtp;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            current.clear();
            const QString name = xml.name().toString();
            const QString type = xml.attributes().value(u"type"_qs).toString();
            if (name == u"incomingServer"_qs && type == u"imap"_qs && !gotIMAP)
                inIncoming = true;
            if (name == u"outgoingServer"_qs && type == u"smtp"_qs && !gotSMTP)
                inOutgoing = true;
            break;
        }
        case QXmlStreamReader::Characters:
            current += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = xml.name().toString();
            const QString value = current.trimmed();
            const bool field = name == u"hostname"_qs || name == u"port"_qs || name == u"socketType"_qs;
            if (inIncoming && field)
                imap.insert(name, value);
            if (inOutgoing && field)
                smtp.insert(name, value);
            if (name == u"incomingServer"_qs && inIncoming) {
                inIncoming = false;
                gotIMAP = true;
            }
            if (name == u"outgoingServer"_qs && inOutgoing) {
                inOutgoing = false;
                gotSMTP = true;
            }
            current.clear();
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    if (!imap.contains(u"hostname"_qs) || !smtp.contains(u"hostname"_qs))
        return std::nullopt;
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    const QString local = pieces.value(0);
    const QString domain = pieces.isEmpty() ? QString() : pieces.last();
    const auto incoming = serverFrom(imap, domain, local, 993);
    const auto outgoing = serverFrom(smtp, domain, local, 465);
    if (!incoming || !outgoing)
        return std::nullopt;
    return std::pair(*incoming, *outgoing);
}

} // namespace AutoconfigParser
