#pragma once
// The two locks of a card: one around each command request, one around each
// console dialogue. They are named after the card, so every object for the
// same card, in this program or another, shares them.

#include <string>

#include "control/nextmove/wire/named_lock.h"

namespace nextmove {

class CSynchronisation {
public:
    virtual ~CSynchronisation() = default;
    virtual void LockCommands() = 0;
    virtual void LockConsole() = 0;
    virtual void UnlockCommands() = 0;
    virtual void UnlockConsole() = 0;
};

class CNMSync : public CSynchronisation {
public:
    // `card_address`: the ISA card's port base, 0 for the PCI card.
    explicit CNMSync(int card_address);

    void LockCommands() override { command_.lock(); }
    void LockConsole() override { console_.lock(); }
    void UnlockCommands() override { command_.unlock(); }
    void UnlockConsole() override { console_.unlock(); }

    const std::string& CommandLockName() const { return command_.name(); }
    const std::string& ConsoleLockName() const { return console_.name(); }

private:
    NamedLock console_;
    NamedLock command_;
};

// Holds the command or the console lock for a scope.
class CommandLockScope {
public:
    explicit CommandLockScope(CSynchronisation& sync) : sync_(sync) { sync_.LockCommands(); }
    ~CommandLockScope() { sync_.UnlockCommands(); }

private:
    CSynchronisation& sync_;
};

class ConsoleLockScope {
public:
    explicit ConsoleLockScope(CSynchronisation& sync) : sync_(sync) { sync_.LockConsole(); }
    ~ConsoleLockScope() { sync_.UnlockConsole(); }

private:
    CSynchronisation& sync_;
};

}  // namespace nextmove
