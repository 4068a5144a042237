#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A fake server driven by a table of lines, in the manner of KIMAP's tests:
//   "C: text"   the client must send exactly text and CR LF ("\r\n" inside text stands for a line end)
//   "C~ text"   the client must send a line beginning with text
//   "S: text"   the server sends text and CR LF
//   "R: text"   the server sends text raw, without a line end
//   "X"         the server drops the connection
//   "W: ms"     the server waits this long before the next row (what the client sends meanwhile
//               is checked afterwards)
//   "H"         the server holds until `release()` (what the client sends meanwhile is checked
//               afterwards): a test can look at the client while an answer is outstanding, however
//               slowly the machine runs
//   "--"        the rows after it belong to the next connection
// A mismatch is recorded in `failures` and ends the connection. Bytes the client sends after its
// connection's rows ran out are recorded as a failure too: a client must not send what the
// script did not ask for (literal bytes before the "+", for instance).
class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedPeer(QStringList rows);
    ~ScriptedPeer() override;

    quint16 port() const { return server.serverPort(); }
    // True when every row of every connection ran.
    bool done() const;
    // True when a client has connected. A connection reaches the listening socket's queue while the
    // client connects, so this needs no waiting.
    bool connected();
    // Goes on past every "H" row reached so far.
    void release();
    QStringList failures;
    // Every line the client sent, across connections.
    QStringList received;

private:
    struct Session {
        QTcpSocket *socket = nullptr;
        QList<QString> rows;
        qsizetype next = 0;
        QByteArray buffer;
        QStringList pendingExpected;
        bool prefixMatch = false;
        bool waiting = false;
    };
    void accept();
    void advance(Session &s);

    QTcpServer server;
    QList<QStringList> scripts;
    qsizetype nextScript = 0;
    QList<Session *> sessions;
    QList<Session *> held;
};
