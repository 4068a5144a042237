/*
 * A lazily built static pool, kept apart from the global pool.
 */
#include "WaitedPool.h"

#include <QThreadPool>

QThreadPool &waitedPool()
{
    static QThreadPool pool;
    return pool;
}
