/*
 * Every request fails: Failure reaches whoever awaits the task, and co_return only makes this a
 * coroutine.
 */
#include "DeviceTranslator.h"

QCoro::Task<QList<DeviceTranslator::Response>> DeviceTranslator::translations(QList<Request>, std::optional<QString>,
                                                                               QString)
{
    throw Failure("Translation isn't available on this computer");
    co_return {};
}
