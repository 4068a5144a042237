/*
 * Checks each message the page posts and passes on only well-formed ones.
 */
#include "ReaderBridge.h"

void ReaderBridge::postMessage(const QJsonObject &message)
{
    if (const auto checked = ReaderPageMessage::from(message))
        emit received(*checked);
}
