#pragma once

#include <QCoro/QCoroTask>

// The API keys of the hosted AI providers in the keychain. This first form carries the one step the
// store needs at start: moving a key saved for OpenAI while it pointed at another service.
class AIKeyring {
public:
    static AIKeyring &shared();

    // Does nothing in a test mode. Otherwise the OpenAI key becomes the Custom AI key when Custom AI
    // has none; the OpenAI key is deleted once Custom AI holds the same key.
    QCoro::Task<> moveOldKeyToCustom();

private:
    AIKeyring() = default;
};
