#pragma once
// A program document as run control sees it: whether it runs, its path for
// the messages, and the place to show where a run stopped. The program's NC
// documents implement it; the headless runner has its own.

#include <cstdint>
#include <string>

class RunDocument {
public:
    virtual ~RunDocument() = default;
    virtual bool IsRunning() const = 0;
    virtual void SetRunning(bool running) = 0;
    virtual std::string PathName() const = 0;
    // The view shows the 0-based line and column.
    virtual void GotoLine(int32_t line, int32_t column) = 0;
};
