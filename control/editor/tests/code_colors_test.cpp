/*
 * Checks how NC words map to colour indexes, how the default table and its one-letter profile keys
 * line up, and how editor settings pass through a profile file. The first two tests only call
 * lookup functions. The fixture tests change the process-wide colour table and settings, so each
 * of them starts from the defaults and loads from its own ini file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/editor/nc_code_colors.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

namespace {

TEST(CodeColorsTest, AWordTakesItsLettersColourOnlyWhenTheRestIsANumber) {
    // A90 and D3 map to the fixed indexes 1 and 2. B2 and E5 have a valid number but no colour for
    // their letter, so they give -1 just as X1.5.2 does, whose second point spoils the number.
    const struct {
        const char* word;
        int index;
    } cases[] = {{"X1.5", code_color_index('X')},
                 {"x-2", code_color_index('X')},
                 {"G01", code_color_index('G')},
                 {"A90", 1},
                 {"D3", 2},
                 {"X", -1},
                 {"XA", -1},
                 {"B2", -1},
                 {"E5", -1},
                 {"X1.5.2", -1},
                 {"1", -1}};
    for (const auto& c : cases) EXPECT_EQ(word_color_index(c.word), c.index) << c.word;
}

TEST(CodeColorsTest, DefaultsAndProfileKeysFollowTheLetters) {
    const CodeColorTable table = default_code_colors();
    EXPECT_EQ(table[kCommentColorIndex], make_rgb(0, 128, 0));
    EXPECT_EQ(table[static_cast<std::size_t>(code_color_index('G'))], make_rgb(0, 0, 255));
    EXPECT_EQ(table[static_cast<std::size_t>(code_color_index('Z'))], make_rgb(255, 0, 0));
    EXPECT_EQ(table[static_cast<std::size_t>(code_color_index('X'))], make_rgb(0, 0, 0));
    EXPECT_EQ(code_color_key(0), 'C');
    EXPECT_EQ(code_color_key(code_color_index('F')), 'F');
    EXPECT_EQ(code_color_key(code_color_index('Z')), 'Z');
}

class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        nc_code_colors() = default_code_colors();
        editor_settings() = EditorSettings{};
        // The process id keeps test runs that share the temporary folder from writing to each
        // other's file.
        path = std::filesystem::temp_directory_path() / ("editor-settings-" + std::to_string(::getpid()) + ".ini");
    }
    void TearDown() override { std::filesystem::remove(path); }
    void Write(const std::string& text) {
        std::ofstream(path) << text;
        // A test may write the same path twice, so cached content is dropped to make the next load
        // see the new text.
        platform::profile_cache_clear();
    }
    std::filesystem::path path;
};

TEST_F(EditorSettingsTest, AColourSectionWithOnlyGChangesOnlyG) {
    Write("[NCCodeColors]\nG=255\n");
    const CodeColorTable before = nc_code_colors();
    EXPECT_FALSE(load_editor_settings(platform::ProfileFile(path.string())));
    for (int i = 0; i < kCodeColorCount; ++i) {
        // 255 is 0x0000FF, and red sits in the low byte of a stored colour, so G turns from blue
        // to red.
        const ColorRef expected =
            i == code_color_index('G') ? make_rgb(255, 0, 0) : before[static_cast<std::size_t>(i)];
        EXPECT_EQ(nc_code_colors()[static_cast<std::size_t>(i)], expected) << i;
    }
}

TEST_F(EditorSettingsTest, OnlyAChangeOfSyntaxOrCommentColourAsksForARepaint) {
    Write("[Editor]\nShowSyntax=1\n");
    // ShowSyntax=1 is already the default, so loading it changes nothing and asks for no repaint.
    EXPECT_FALSE(load_editor_settings(platform::ProfileFile(path.string())));
    Write("[Editor]\nShowSyntax=0\n");
    EXPECT_TRUE(load_editor_settings(platform::ProfileFile(path.string())));
    EXPECT_EQ(editor_settings().showSyntax, 0);
}

TEST_F(EditorSettingsTest, SavedSettingsReadBackTheSame) {
    nc_code_colors()[static_cast<std::size_t>(code_color_index('T'))] = make_rgb(1, 2, 3);
    editor_settings().searchString = "G81";
    save_editor_settings(platform::ProfileFile(path.string()));
    // Memory is reset between save and load, so the values checked below can only have come from
    // the file.
    nc_code_colors() = default_code_colors();
    editor_settings() = EditorSettings{};
    load_editor_settings(platform::ProfileFile(path.string()));
    EXPECT_EQ(nc_code_colors()[static_cast<std::size_t>(code_color_index('T'))], make_rgb(1, 2, 3));
    EXPECT_EQ(editor_settings().searchString, "G81");
}

}  // namespace
