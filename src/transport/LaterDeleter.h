#pragma once

#include <QObject>

// For a std::unique_ptr that owns a network reply (or its manager) in a coroutine frame. An abort finishes
// the reply inside its own signals and Qt still touches the reply once `finished` returns; the coroutine
// awaiting it resumes within that signal and may end its frame there, so the reply goes only once control
// is back in the event loop.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
