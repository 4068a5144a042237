#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stop_token>

// A pause on the main event loop that a stop request ends early.
namespace StoppableSleep {

// True when the time was up, false when stopped. Precise: servers that pace their callers (RFC 8628
// polling) count a call that comes early as too fast, and a coarse timer may fire 5 % early.
QCoro::Task<bool> wait(std::chrono::milliseconds duration, std::stop_token stop);

} // namespace StoppableSleep
