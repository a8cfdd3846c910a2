/*
 * Puts the process-wide message presenter and document environment under a test's control in SetUp
 * and gives them back in TearDown. The answers are read at the moment of each call, so a test sets
 * them before the step that asks. A derived fixture that overrides either method has to call this
 * one too.
 */
#pragma once
// Shared by the editor tests: a temporary folder, message boxes that are
// recorded and answered as the test says, and a file prompt that answers
// with a prepared path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/services/common/message_box.h"
#include "control/editor/nc_environment.h"

namespace editor_test {

class RecordingPresenter : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = shell::IDOK;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "editor-test-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string.
        folder = mkdtemp(pattern.data());
        shell::set_message_presenter(&presenter);
        NCDocEnvironment& env = nc_doc_environment();
        env = NCDocEnvironment{};
        env.dataFolder = folder.string();
        env.profilePath = (folder / "App.ini").string();
        env.promptFileName = [this](const FilePrompt& prompt) {
            prompts.push_back(prompt);
            return promptAnswer;
        };
    }
    void TearDown() override {
        // The presenter is a member of the fixture, so the global pointer to it must go before the
        // fixture does.
        shell::set_message_presenter(nullptr);
        nc_doc_environment() = NCDocEnvironment{};
        std::error_code ec;
        // A test may have taken permissions away; the error code keeps a failed clean-up from
        // throwing.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(folder, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path folder;
    RecordingPresenter presenter;
    std::vector<FilePrompt> prompts;
    std::string promptAnswer;
};

}  // namespace editor_test
