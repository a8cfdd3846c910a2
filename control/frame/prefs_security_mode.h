#pragma once
// The Security page's mode: administrator (every command allowed, the
// page's copy of the access table may be changed) or user. Leaving the
// administrator mode needs nothing; coming back needs the password unless
// the administrator was already present in this sheet.

#include <functional>

namespace shell {
class CommandAccessTable;
}

class SecurityPageMode {
public:
    enum class Toggle { Toggled, ShowRefusal, Beep };

    explicit SecurityPageMode(int adminMode) : admin_(adminMode != 0), adminPresent_(adminMode != 0) {}

    int Mode() const { return admin_ ? 1 : 0; }
    // Inverts the command's permission in `table` in administrator mode; in
    // user mode the first attempt asks for the refusal text, later ones a beep.
    Toggle ToggleCommand(shell::CommandAccessTable& table, unsigned id);
    // Change Mode; `askPassword` is asked only when the administrator has not
    // been present in this sheet. True when the mode changed.
    bool ChangeMode(const std::function<bool()>& askPassword);

private:
    bool admin_;
    bool adminPresent_;
    bool refusalShown_ = false;
};
