// copy_folder_tree against `cp -a` on a generated tree of 1,000 files and
// 100 MB in the same folder of the same disk. Both copy into a target that
// does not exist yet; the target is removed between runs outside the timing.
//
//   build/bin/tree_copy_bench [--benchmark_min_time=...]

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kitwright/common/file_copy.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 100;
// Integer division gives 104,857 bytes a file, so the whole tree falls 600 bytes short of 100 MiB.
constexpr size_t kFileBytes = 100 * 1024 * 1024 / (kFolders * kFilesPerFolder);

class GeneratedTree {
public:
    GeneratedTree() {
        std::string pattern = (fs::temp_directory_path() / "tree-copy-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in place with a unique suffix, so it needs a writable buffer.
        root_ = ::mkdtemp(pattern.data());
        std::string bytes(kFileBytes, '\0');
        unsigned seed = 12345;
        // A fixed seed gives the same bytes on every run. The top byte is taken because the low
        // bits of such a generator repeat after short periods.
        for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = Source() / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                // Makes the files within one folder differ from each other; the same number in
                // another folder has the same content.
                bytes[0] = static_cast<char>(i);
                std::ofstream(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary) << bytes;
            }
        }
    }
    ~GeneratedTree() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path Source() const { return root_ / "source"; }
    fs::path Target() const { return root_ / "target"; }
    void RemoveTarget() const {
        std::error_code ec;
        fs::remove_all(Target(), ec);
    }

private:
    fs::path root_;
};

// Built on first use, before the caller's timed loop, then shared by both benchmarks and deleted
// at program exit.
const GeneratedTree& tree() {
    static const GeneratedTree generated;
    return generated;
}

// Runs a program found through PATH and waits for it, with no shell and so no quoting of paths.
// Returns its exit code, or -1 if it could not start or was ended by a signal.
int run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CopyFolderTree(benchmark::State& state) {
    const GeneratedTree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        t.RemoveTarget();
        state.ResumeTiming();
        if (kitwright::copy_folder_tree(t.Source().string(), t.Target().string(), false, true) != 0)
            state.SkipWithError("copy_folder_tree failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFolders * kFilesPerFolder * kFileBytes);
}

void BM_CpArchive(benchmark::State& state) {
    const GeneratedTree& t = tree();
    for (auto _ : state) {
        state.PauseTiming();
        // With the target still there, cp would copy into it as target/source instead of creating
        // it.
        t.RemoveTarget();
        state.ResumeTiming();
        if (run({"cp", "-a", t.Source().string(), t.Target().string()}) != 0) state.SkipWithError("cp -a failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFolders * kFilesPerFolder * kFileBytes);
}

BENCHMARK(BM_CopyFolderTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
// Real time matters here because cp works in a child process, whose CPU time is not the
// benchmark's own.
BENCHMARK(BM_CpArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
