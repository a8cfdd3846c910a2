#pragma once
// A temporary data folder and package folder for installer tests, and a
// progress handler that keeps what it was told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kitloader/installer/installer.h"
#include "Kitwright/common/tests/temp_tree.h"

namespace kitloader::testing {

struct RecordingHandler : IInstallProgressHandler {
    std::vector<std::string> events;
    HRESULT result = HRESULT(12345);
    void OnStatus(const std::string& text) override { events.push_back("status:" + text); }
    void OnOption(const std::string& name) override { events.push_back("option:" + name); }
    void OnComplete(HRESULT hr) override { result = hr; }
};

class InstallerFixture : public ::testing::Test {
protected:
    std::string data() const { return tree_.path("data") + "/"; }
    std::string package(const std::string& name = {}) const { return tree_.path("pkg/" + name); }
    std::string machine(const std::string& name = {}) const { return data() + "+ORVALO/#SN42/" + name; }

    // The descriptor with [Settings] of model ORVALO and SN42 and `options`.
    std::string write_descriptor(const std::string& options,
                                 const std::string& settings = "Model=ORVALO\r\nSN=SN42\r\n") {
        return tree_.write("pkg/Machine.MCI", "[MCI]\r\nVersion=0x300\r\n[Settings]\r\n" + settings + options);
    }
    std::string write(const std::string& relative, const std::string& bytes) { return tree_.write(relative, bytes); }
    static std::string read(const std::string& file) { return kitwright::testing::TempTree::read(file); }

    // Loads and installs the descriptor; the installer's result.
    HRESULT install(const std::string& descriptor) {
        CInstaller installer(descriptor, data());
        const HRESULT loaded = installer.Load();
        if (failed(loaded)) return loaded;
        return installer.Install(handler_);
    }

    void SetUp() override { std::filesystem::create_directories(tree_.path("data")); }

    kitwright::testing::TempTree tree_;
    RecordingHandler handler_;
};

}  // namespace kitloader::testing
