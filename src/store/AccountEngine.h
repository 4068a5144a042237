#pragma once

// What the store holds of an account's synchroniser. The sync layer implements it; the store owns
// one per real account and never reaches further down.
class AccountEngine {
public:
    virtual ~AccountEngine() = default;
};
