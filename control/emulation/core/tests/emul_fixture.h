#pragma once
// The emulated control on the simulated sample mill (+SimMill3/#SIM0001):
// the kernel's run fixture started on the mill's offline configuration, an
// emulation folder of its own, the headless host and a screen that records
// what the document asks of it.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_headless.h"
#include "control/kernel/tests/run_test_support.h"
#include "control/kernel/tests/sample_data.h"

namespace emul_test {

class RecordingScreen : public emul::CEmulScrn {
public:
    RecordingScreen(emul::CEmulDoc& doc, int screen, std::vector<std::string>& log)
        : CEmulScrn(doc), screen_(screen), log_(log) {}
    void Activate() override {
        log_.push_back("activate " + std::to_string(screen_));
        CEmulScrn::Activate();
        // The screens that take keyed-in data show the prompt.
        if (screen_ == 1 || screen_ == 2 || screen_ == 4) DrawKeyInLine();
    }
    void OnSoftKey(int index) override { log_.push_back("soft " + std::to_string(index)); }
    void OnReset() override {
        log_.push_back("reset");
        CEmulScrn::OnReset();
    }
    bool SetCurrentBlock(int line, bool force) override {
        log_.push_back("block " + std::to_string(line));
        return CEmulScrn::SetCurrentBlock(line, force);
    }
    void ShowPositions() override { log_.push_back("positions"); }
    void Update(ControlContext*) override { log_.push_back("update"); }

private:
    int screen_;
    std::vector<std::string>& log_;
};

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EmulFixture : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        emulFolder = folder.path() / "FANUC21";
        progFolder = emulFolder / "PROGRAMS" / "PROGPATH";
        std::filesystem::create_directories(progFolder);
        paths.iniFile = (emulFolder / "FANUC21.INI").string();
        paths.emulFolder = emulFolder.string() + "/";
        paths.progFolder = progFolder.string() + "/";
        paths.progPath = "PROGPATH";
        paths.profile = folder.file("App.ini");
    }
    void TearDown() override {
        doc.reset();
        // The host's documents are attached to the controller's context:
        // they go before the controller does.
        host.documents.clear();
        RunFixture::TearDown();
    }

    // The sample mill, with overrides (e.g. an ignored input).
    void StartSampleMill(const std::string& overrides = "") {
        Start(read_text(sample_mill_folder() / "MachineSim.cfg"), overrides);
    }
    void Home() { ctl_set_run_flags(ctx, RUN_HOMED, 1); }

    void WriteIni(const std::string& text) { folder.write("FANUC21/FANUC21.INI", text); }
    void WriteProgram(const std::string& name, const std::string& text) {
        std::ofstream(progFolder / name, std::ios::binary) << text;
    }
    std::string ReadProgram(const std::string& name) { return read_text(progFolder / name); }

    // The document as the main frame opens it: construction, new document,
    // the stored screen.
    emul::CEmulDoc& Open() {
        doc = std::make_unique<emul::CEmulDoc>(paths, ctx, host, [this](emul::CEmulDoc& d, int screen) {
            return std::make_unique<RecordingScreen>(d, screen, screenLog);
        });
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
        return *doc;
    }
    void Close() {
        doc.reset();
        platform::profile_cache_clear();
    }
    void Key(int key, int pressed = 0) { doc->OnPanelKey(key, pressed); }
    void Keys(int key, int times) {
        for (int i = 0; i < times; ++i) Key(key);
    }
    // Waits for the run to end as the user interface would.
    void WaitRun() {
        for (int i = 0; i < 2000 && ctx->HasRunFlags(RUN_RUNNING); ++i) host.Wait(50);
    }

    std::filesystem::path emulFolder, progFolder;
    emul::EmulPaths paths;
    emul::HeadlessEmulHost host;
    std::vector<std::string> screenLog;
    std::unique_ptr<emul::CEmulDoc> doc;
};

}  // namespace emul_test
