/*
 * Gives each test its own place on disk and a way to see what a replay delivers. A recorder writes
 * to a path inside the temporary folder, its replay calls the logging player, and the player turns
 * each drawing call into one entry of a list, in the order of arrival. The list has no lock, so a
 * test that replays on another thread must join that thread before reading it.
 */
#pragma once
// Shared by the verification tests: a temporary folder, a player that
// remembers what it was given, and a file's bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/verify/verify_player.h"

namespace verify_test {

struct TempFolder {
    TempFolder() {
        // The process id keeps test programs running side by side apart, the counter keeps apart
        // the folders within one program.
        path = std::filesystem::temp_directory_path() /
               ("verify_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One logged call. Centre, plane and ccw are filled in for arcs only and the tool for tool changes
// only; elsewhere they stay zero.
struct Call {
    std::string kind;
    double p[3];
    uint8_t mask;
    double centre[3];
    int plane;
    bool ccw;
    verify::ToolValues tool;
};

// A player's window of a fixed size that counts what it was asked to redraw.
class FixedWindow : public verify::PlayerWindow {
public:
    int ClientWidth() const override { return 400; }
    int ClientHeight() const override { return 300; }
    void Invalidate(int, int, int, int) override { ++invalidated; }
    int invalidated = 0;
};

class LoggingPlayer : public verify::CVerifyPlayer {
public:
    // Opened from the start, with no window needed.
    LoggingPlayer() { SetOpened(true); }
    void Close() { SetOpened(false); }
    int MoveTo(const double p[3], uint8_t m) override { return Add("move", p, m); }
    int Feed(const double p[3], uint8_t m) override { return Add("feed", p, m); }
    int Rapid(const double p[3], uint8_t m) override { return Add("rapid", p, m); }
    int Arc(const double e[3], const double c[3], uint8_t m, int plane, bool ccw) override {
        Add("arc", e, m);
        for (int i = 0; i < 3; ++i) calls.back().centre[i] = c[i];
        calls.back().plane = plane;
        calls.back().ccw = ccw;
        return 1;
    }
    int Tool(const verify::ToolValues& t) override {
        const double none[3] = {0, 0, 0};
        Add("tool", none, 0);
        calls.back().tool = t;
        return 1;
    }
    int Blob(int, const uint8_t*, int length) override {
        const double none[3] = {0, 0, 0};
        // The length travels in the mask, which keeps its low eight bits: 300 would read 44. The
        // bytes themselves are not kept.
        Add("data", none, static_cast<uint8_t>(length));
        return 1;
    }
    int Refresh() override { return 1; }
    verify::VerifySetupPlayer& GetSetup() override { return setup; }

    std::vector<Call> calls;
    verify::VerifySetupSolid setup;

private:
    int Add(const char* kind, const double p[3], uint8_t m) {
        // The coordinates are copied, so the caller may reuse its array for the next record.
        Call c{kind, {p[0], p[1], p[2]}, m, {0, 0, 0}, 0, false, {}};
        calls.push_back(c);
        return 1;
    }
};

}  // namespace verify_test
