/*
 * Checks the Welcome page's texts without opening a window: where the configuration lies, its
 * serial number, and the HTML that puts both under the machine's name.
 */
#include <gtest/gtest.h>

#include "MivoSetup/app/welcome_text.h"
#include "control/services/tests/test_files.h"

namespace setup {
namespace {

// Inside the data folder that part of the path becomes "./"; elsewhere only the last folder name
// is left, without its separator, so "/mnt/usb/+SimMill3/#SIM0009/" gives "#SIM0009". An empty
// data folder matches nothing.
TEST(WelcomeText, LocationInsideAndOutsideTheDataFolder) {
    const struct {
        const char* folder;
        const char* data;
        const char* location;
    } cases[] = {
        {"/home/op/.local/share/Corvane/B/+SimMill3/#SIM0001/", "/home/op/.local/share/Corvane/B/",
         "./+SimMill3/#SIM0001/"},
        {"/HOME/op/.local/share/Corvane/B/+SimMill3/#SIM0001/", "/home/op/.local/share/Corvane/B",
         "./+SimMill3/#SIM0001/"},  // without case, with or without the separator
        {"/mnt/usb/+SimMill3/#SIM0009/", "/home/op/.local/share/Corvane/B/", "#SIM0009"},
        {"/mnt/usb/+SimMill3/#SIM0009", "", "#SIM0009"},
    };
    for (const auto& c : cases) EXPECT_EQ(configuration_location(c.folder, c.data), c.location) << c.folder;
}

TEST(WelcomeText, SerialNumberOfTheMachineFile) {
    shell::testing::TempDir dir;
    EXPECT_EQ(configuration_serial(dir.folder()), "Unknown");
    shell::testing::write_text(dir / "MACHINE.MCF", "[Settings]\r\nVersion=1\r\n");
    // A file without an SN entry counts the same as no file at all.
    EXPECT_EQ(configuration_serial(dir.folder()), "Unknown");
    shell::testing::write_text(dir / "MACHINE.MCF", "[Settings]\r\nSN=SIM0001\r\n");
    EXPECT_EQ(configuration_serial(dir.folder()), "SIM0001");
}

TEST(WelcomeText, NamesAreBoldLabelledAndEscaped) {
    // Angle brackets and ampersands are escaped, or the viewer would take "<Mill>" for a tag;
    // backslashes pass through unchanged.
    const std::string html = welcome_html("Zazi <Mill> & \\Co", {}, "S<1>", "./+A&B/#C\\D/");
    EXPECT_NE(html.find("<b>Zazi &lt;Mill&gt; &amp; \\Co</b>"), std::string::npos) << html;
    EXPECT_NE(html.find("<b>Current Configuration:</b></td><td>&nbsp;S&lt;1&gt;"), std::string::npos) << html;
    EXPECT_NE(html.find("<b>Located in:</b></td><td>&nbsp;./+A&amp;B/#C\\D/"), std::string::npos) << html;
    EXPECT_EQ(html.find("<Mill>"), std::string::npos);
    // Labels bring their own colon, as the HTML adds none.
    WelcomeLabels translated{"Konfiguration:", "Ort:"};
    EXPECT_NE(welcome_html("A", translated, "S", "L").find("<b>Ort:</b>"), std::string::npos);
}

}  // namespace
}  // namespace setup
