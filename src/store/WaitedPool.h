#pragma once

class QThreadPool;

// The pool for work a caller blocks on: the load's decoding of each account's summaries, a sync batch's
// summaries, the warm-up's slices. On the global pool such work could queue behind the very job that
// waits for it (the warm-up holds a global thread while it waits for its slices, and a one-core machine
// has only one) or behind a long one (a warm-up still running when a store loads or a batch arrives).
QThreadPool &waitedPool();
