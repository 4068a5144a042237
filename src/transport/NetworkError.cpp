/*
 * Stores the socket's error code and text, and caches the text's UTF-8 for what().
 */
#include "NetworkError.h"

NetworkError::NetworkError(QAbstractSocket::SocketError code_, QString text_)
    : code(code_), text(std::move(text_)), utf8(text.toUtf8())
{
}
