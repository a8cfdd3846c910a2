/*
 * Gives each test a private program folder and catches every message box shown through the
 * presenter. The constructor only lays out files; app() makes the application on first use, and
 * on_platform() starts it and loads the options that install() and uninstall() look up. Tests
 * therefore edit files first, then call on_platform(), then change options.
 */
#pragma once
// A program folder holding a copy of the sample platform and the
// descriptor template, the wizard's application object over it, and a
// message presenter that records what was shown and answers from a script.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "Kitwright/common/tests/temp_tree.h"
#include "Kitwright/core/kitwright_app.h"
#include "control/services/common/message_box.h"

namespace kitwright::testing {

// Puts itself in place as the presenter when made and clears that place when destroyed, so two
// alive at once would displace each other.
class ScriptedMessages : public shell::MessagePresenter {
public:
    ScriptedMessages() { shell::set_message_presenter(this); }
    ~ScriptedMessages() override { shell::set_message_presenter(nullptr); }
    int show(const std::string& text, unsigned type, unsigned) override {
        shown.push_back(text);
        // Once the script runs out, the box's default button answers, so tests queue only what
        // they care about.
        if (answers.empty()) return shell::default_button(type);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Matches part of any text since the list was last cleared; a loop over cases must clear
    // `shown` or an earlier case's message will count.
    bool saw(const std::string& part) const {
        for (const std::string& text : shown)
            if (text.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> shown;
    std::deque<int> answers;
};

class KitFixture : public ::testing::Test {
public:
    KitFixture() {
        namespace fs = std::filesystem;
        const fs::path data = KITWRIGHT_SAMPLE_DIR;
        fs::create_directories(tree.path("prog"));
        fs::copy(data / "+KitMill3", tree.path("prog/+KitMill3"), fs::copy_options::recursive);
        fs::copy_file(data / "Default.MCI", tree.path("prog/Default.MCI"));
    }
    std::string prog() const { return tree.path("prog") + "/"; }
    std::string platform_folder() const { return prog() + "+KitMill3/"; }
    CKitwrightApp& app() {
        // Made late so that files written beforehand are seen. After app_.reset() the next call
        // builds a fresh application.
        if (!app_) app_ = std::make_unique<CKitwrightApp>(KitwrightEnvironment{prog(), tree.path("user"), {}});
        return *app_;
    }
    // Started, on the sample platform, with the serial number set.
    CKitwrightApp& on_platform() {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(app().Start());
        EXPECT_EQ(app().SelectPlatform(platform_folder()), 0);
        app().Manager().put_Platform("KitMill3");
        app().model = "KitMill3";
        app().serial_number = "123-11AA-1234";
        return app();
    }
    void install(const std::string& name) {
        std::shared_ptr<platform::com::IUnknown> found;
        app().Manager().FindOption(name, &found);
        auto option = platform::com::query<mivocfg::IMivoOptionObj>(found);
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(option) << name;
        option->put_Installed(1);
        option->put_Enabled(1);
    }
    void uninstall(const std::string& name) {
        std::shared_ptr<platform::com::IUnknown> found;
        app().Manager().FindOption(name, &found);
        platform::com::query<mivocfg::IMivoOptionObj>(found)->put_Installed(0);
    }

    // Members are destroyed in reverse order: the application goes first, while the presenter and
    // the folder still exist.
    TempTree tree;
    ScriptedMessages messages;
    std::unique_ptr<CKitwrightApp> app_;
};

}  // namespace kitwright::testing
