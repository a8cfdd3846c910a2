// The station items' texts on the lathe: the station's tool as the lathe
// tool library describes it, on one line, or "Invalid" without one.
#include <gtest/gtest.h>

#include <memory>

#include "control/frame/station_tool_texts.h"
#include "control/lathe/tests/failing_library.h"
#include "control/lathe/tool_library_client.h"
#include "control/lathe/ui/lathe_station_texts.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

TEST(LatheStationTexts, ItemTextsByWhatTheLibraryKnows) {
    struct Case {
        int station, tool;
        std::optional<std::string> description;
        const char* expected;
    };
    // Stations count from 0 here but are shown from 1, so station 4 reads "&5". A line break in
    // the description becomes "; ", which puts "Diamond" and "Radius 0.01" on one line. Without a
    // description the text is "Invalid" and tool 7 is not mentioned.
    const Case cases[] = {
        {0, 3, "Diamond\nRadius 0.01", "Station &1 : (T3 - Diamond; Radius 0.01)"},
        {4, 12, "Button", "Station &5 : (T12 - Button)"},
        {1, 7, std::nullopt, "Station &2 : Invalid"},
    };
    for (const Case& c : cases) EXPECT_EQ(station_item_text("Station", c.station, c.tool, c.description), c.expected);
}

TEST(LatheStationTexts, TheLibraryDescribesItsToolsAndFaultsReachTheCaller) {
    platform::test::TempFolder folder;
    platform::test::write_bytes(folder / "Tools.INI", "[Tool02]\nType=3\nDesc=Form\nStation=2\nRadius=0.125\n");
    // Clearing the cache first keeps profile text cached earlier in the process from being used in
    // place of the file just written.
    platform::profile_cache_clear();
    CTToolLibrary library;
    ASSERT_FALSE(library.IsEmpty()) << "the lathe tool library server is not registered";
    ASSERT_TRUE(library.ReadLibrary((folder / "Tools.INI").string()));
    const auto described = station_tool_description(&library, 2, false);
    ASSERT_TRUE(described.has_value());
    EXPECT_NE(described->find("Form"), std::string::npos) << *described;
    // Tool 40 has no section in the file, and a null library is accepted: both give an empty
    // optional, the input that the item text shows as "Invalid".
    EXPECT_FALSE(station_tool_description(&library, 40, false).has_value());
    EXPECT_FALSE(station_tool_description(nullptr, 2, false).has_value());
    CTToolLibrary broken(std::make_shared<testing::FailingLibrary>());
    // A fault is kept apart from an unknown tool: it arrives as a ComError, which the caller has
    // to catch.
    EXPECT_THROW(station_tool_description(&broken, 2, false), ComError);
}

}  // namespace
}  // namespace lathe
