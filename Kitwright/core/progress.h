#pragma once
// What the package build and the media writers tell while they work. The
// wizard shows it in its progress window; tests and benchmarks pass none.

#include <string>

namespace kitwright {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void Start(const std::string& text) = 0;
    virtual void ShowNow() = 0;
    virtual void Update(int percent, const std::string& text = {}) = 0;
    virtual void Close() = 0;
};

class NoProgress : public Progress {
public:
    void Start(const std::string&) override {}
    void ShowNow() override {}
    void Update(int, const std::string& = {}) override {}
    void Close() override {}
};

}  // namespace kitwright
