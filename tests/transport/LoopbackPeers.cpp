/*
 * Starts and stops throw-away mail servers for transport tests: a Dovecot driven through a shell
 * script and doveadm, and a Python aiosmtpd sink that records submitted messages. Each peer keeps
 * its files in a QTemporaryDir created by start and listens on ports picked by freePort; its
 * destructor calls stop. start tells a missing prerequisite apart from a failed launch through
 * PeerStart. The readers rawlogIn, spool and recipients read files from the temporary directory,
 * so start must have created it first.
 */
#include "LoopbackPeers.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QThread>

#include <unistd.h>

namespace {

const QString peersDir = QDir::cleanPath(TestSupport::testsFolder() + u"/transport/peers"_qs);

} // namespace

quint16 freePort()
{
    // Listening on port 0 lets the system pick a free port; the probe closes on return, so another
    // process could take the port before the peer binds it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

DovecotPeer::~DovecotPeer()
{
    stop();
}

PeerStart DovecotPeer::start(bool reduced)
{
    if (!QFileInfo::exists(u"/usr/sbin/dovecot"_qs))
        return PeerStart::missing(u"Dovecot is not installed (Debian package dovecot-imapd)"_qs);
    if (geteuid() != 0)
        return PeerStart::missing(u"Dovecot peers need root to switch to their mail user"_qs);
    // A fresh directory for each start; replacing root discards any previous one.
    root = std::make_unique<QTemporaryDir>();
    imapPort = freePort();
    imapsPort = freePort();
    QProcess script;
    script.start(peersDir + u"/dovecot.sh"_qs,
                 {u"start"_qs, root->path(), QString::number(imapPort), QString::number(imapsPort),
                  reduced ? u"reduced"_qs : u"full"_qs});
    // No limit of our own: a busy machine may take long, and CTest stops a test that hangs.
    if (!script.waitForFinished(-1) || script.exitCode() != 0)
        return PeerStart::broken(u"Dovecot did not start: "_qs + QString::fromUtf8(script.readAllStandardError()));
    // config is set only after the script succeeded; stop treats an empty config as not running.
    config = root->path() + u"/dovecot/dovecot.conf"_qs;
    return {};
}

void DovecotPeer::stop()
{
    // Makes stop a no-op before a successful start or after an earlier stop, so the destructor may
    // call it again.
    if (!root || config.isEmpty())
        return;
    QProcess::execute(peersDir + u"/dovecot.sh"_qs, {u"stop"_qs, root->path()});
    config.clear();
}

int DovecotPeer::doveadm(const QStringList &args, const QByteArray &input, QByteArray *output) const
{
    QProcess p;
    // Every call points doveadm at this peer's config rather than a system one.
    p.start(u"doveadm"_qs, QStringList{u"-c"_qs, config} + args);
    p.write(input);
    // Closing stdin after writing gives doveadm end of input, so a command that reads it does not
    // wait forever.
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitCode();
}

QByteArray DovecotPeer::rawlogIn(const QString &user) const
{
    QByteArray all;
    const QDir dir(root->path() + u"/dovecot/rawlog/"_qs + user);
    // Files of several sessions are joined in name order.
    for (const QString &name : dir.entryList({u"*.in"_qs}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

SmtpSink::~SmtpSink()
{
    stop();
}

PeerStart SmtpSink::start()
{
    // aiosmtpd must be importable by the system python3, which is checked by running a bare
    // import.
    if (!QFileInfo::exists(u"/usr/bin/python3"_qs)
        || QProcess::execute(u"/usr/bin/python3"_qs, {u"-c"_qs, u"import aiosmtpd"_qs}) != 0)
        return PeerStart::missing(u"aiosmtpd is not installed (Debian package python3-aiosmtpd)"_qs);
    root = std::make_unique<QTemporaryDir>();
    const QString cert = root->path() + u"/cert.pem"_qs, key = root->path() + u"/key.pem"_qs;
    if (QProcess::execute(u"openssl"_qs,
                          {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-days"_qs, u"2"_qs,
                           u"-subj"_qs, u"/CN=localhost"_qs, u"-addext"_qs,
                           u"subjectAltName=DNS:localhost,IP:127.0.0.1"_qs, u"-keyout"_qs, key, u"-out"_qs, cert})
        != 0)
        return PeerStart::broken(u"openssl could not make a certificate"_qs);
    starttlsPort = freePort();
    tlsPort = freePort();
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(u"/usr/bin/python3"_qs, {peersDir + u"/smtp_sink.py"_qs, cert, key, root->path() + u"/spool"_qs,
                                            QString::number(starttlsPort), QString::number(tlsPort)});
    // A generous bound: Python starts slowly on a busy machine.
    if (!process->waitForReadyRead(60000) || !process->readAllStandardOutput().contains("sink ready"))
        return PeerStart::broken(u"the SMTP sink did not start: "_qs + QString::fromUtf8(process->readAllStandardError()));
    return {};
}

void SmtpSink::stop()
{
    if (process && process->state() != QProcess::NotRunning) {
        // Asks the sink to terminate first and kills it only if it has not exited after 5 seconds.
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
    }
    // root is kept, so spool and recipients still read what arrived before the stop.
    process.reset();
}

QList<QByteArray> SmtpSink::spool() const
{
    QList<QByteArray> out;
    const QDir dir(root->path() + u"/spool"_qs);
    for (const QString &name : dir.entryList({u"*.eml"_qs}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.append(f.readAll());
    }
    return out;
}

QList<QStringList> SmtpSink::recipients() const
{
    QList<QStringList> out;
    QFile index(root->path() + u"/spool/index.jsonl"_qs);
    // No index file yet means no messages, so the result is an empty list.
    if (!index.open(QIODevice::ReadOnly))
        return out;
    while (!index.atEnd()) {
        // Each index line is one JSON object; a line that fails to parse yields an empty recipient
        // list rather than being skipped.
        const QJsonArray tos = QJsonDocument::fromJson(index.readLine()).object().value(u"rcpt_tos"_qs).toArray();
        QStringList list;
        for (const QJsonValue &to : tos)
            list.append(to.toString());
        out.append(list);
    }
    return out;
}
