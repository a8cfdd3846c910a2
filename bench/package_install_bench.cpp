// CInstaller installing a generated package of 200 files and 20 MB (one
// COPY_SN action per file, as the package creation utility writes them)
// into a temporary data folder. Each run installs over the previous one, as
// a technician re-importing a package does. Target: under 1 s; measured
// 153 ms a run (130 MB/s) with other builds running beside it.
//
//   build/bin/package_install_bench [--benchmark_min_time=...]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Kitloader/installer/installer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileBytes = 20 * 1024 * 1024 / kFiles;

class GeneratedPackage {
public:
    GeneratedPackage() {
        std::string pattern = (fs::temp_directory_path() / "package-install-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "pkg" / "Options");
        std::string bytes(kFileBytes, '\0');
        unsigned seed = 12345;
        for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        std::ofstream mci(root_ / "pkg" / "Machine.MCI", std::ios::binary);
        mci << "[MCI]\r\nVersion=0x300\r\n[Settings]\r\nSN=BENCH1\r\nModel=BenchMill\r\n[Option1]\r\nName=Files\r\n";
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "Options\\File" + std::to_string(i) + ".opt";
            std::ofstream(root_ / "pkg" / "Options" / ("File" + std::to_string(i) + ".opt"), std::ios::binary) << bytes;
            mci << "Action" << i << "=COPY_SN," << name << "\r\n";
        }
    }
    ~GeneratedPackage() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string Descriptor() const { return (root_ / "pkg" / "Machine.MCI").string(); }
    std::string Data() const { return (root_ / "data").string() + "/"; }

private:
    fs::path root_;
};

struct NoProgress : kitloader::IInstallProgressHandler {
    void OnStatus(const std::string&) override {}
    void OnOption(const std::string&) override {}
    void OnComplete(kitloader::HRESULT) override {}
};

void BM_InstallPackage(benchmark::State& state) {
    const GeneratedPackage package;
    NoProgress progress;
    for (auto _ : state) {
        kitloader::CInstaller installer(package.Descriptor(), package.Data());
        if (platform::com::failed(installer.Load()) || platform::com::failed(installer.Install(progress))) {
            state.SkipWithError("installation failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
