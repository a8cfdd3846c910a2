// A package build of the sample platform +KitMill3 (data/): the option
// manager loads the platform, the controller, lead-screw compensation and
// feed options are installed, the descriptor is made, and build_package
// writes the archive with its manifest (no disk, no dialogs). Each run
// builds over the previous archive, as a second Next on the disk page does.
// Target: under 2 s; measured 37 ms a run (14 ms of CPU) with other builds
// running beside it.
//
//   build/bin/package_build_bench [--benchmark_min_time=...]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Kitwright/core/kitwright_app.h"
#include "Kitwright/core/package_build.h"
#include "control/services/common/message_box.h"

namespace fs = std::filesystem;

namespace {

// Answers every question with Yes (the purge of the previous archive).
class AlwaysYes : public shell::MessagePresenter {
public:
    int show(const std::string&, unsigned, unsigned) override { return shell::IDYES; }
};

class SamplePlatform {
public:
    SamplePlatform() {
        std::string pattern = (fs::temp_directory_path() / "package-build-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        const fs::path data = MIVO_SAMPLE_DATA;
        fs::copy(data / "+KitMill3", root_ / "+KitMill3", fs::copy_options::recursive);
        fs::copy_file(data / "Default.MCI", root_ / "Default.MCI");
    }
    ~SamplePlatform() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string folder() const { return root_.string() + "/"; }

private:
    fs::path root_;
};

void install(kitwright::CKitwrightApp& app, const char* name) {
    std::shared_ptr<platform::com::IUnknown> found;
    app.Manager().FindOption(name, &found);
    auto option = platform::com::query<mivocfg::IMivoOptionObj>(found);
    option->put_Installed(1);
    option->put_Enabled(1);
}

void BM_PackageBuildOfTheSamplePlatform(benchmark::State& state) {
    AlwaysYes answers;
    shell::set_message_presenter(&answers);
    SamplePlatform sample;
    for (auto _ : state) {
        kitwright::CKitwrightApp app({sample.folder(), {}, {}});
        if (!app.Start() || app.SelectPlatform(sample.folder() + "+KitMill3/") != 0) {
            state.SkipWithError("the sample platform does not load");
            break;
        }
        app.Manager().put_Platform("KitMill3");
        app.serial_number = "123-11AA-1234";
        app.model = "KitMill3";
        for (const char* name : {"KitSimCtl", "KitLSComp", "KitFeed"}) install(app, name);
        kitwright::NoProgress progress;
        if (!kitwright::create_machine_mci(app) ||
            !kitwright::copy_leadscrew_files(app, sample.folder() + "+KitMill3/LeadScrew/") ||
            app.Manager().SaveOptions(1) < 0 ||
            !kitwright::build_package(app, kitwright::BuildMode::kArchiveOnly, 'A', progress, {})) {
            state.SkipWithError("the build failed");
            break;
        }
    }
    shell::set_message_presenter(nullptr);
}
BENCHMARK(BM_PackageBuildOfTheSamplePlatform)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
