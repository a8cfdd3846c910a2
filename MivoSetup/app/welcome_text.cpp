/*
 * Builds the HTML shown for the active configuration from pieces found separately: the serial
 * number is read from the configuration's file and the location is cut out of its folder path.
 * Escaping happens only while the page is assembled, so callers pass plain, unescaped strings.
 */
#include "MivoSetup/app/welcome_text.h"

#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace setup {
namespace {

// Works in one pass over the source characters, so the ampersand of an inserted entity is not
// escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool starts_with_nocase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && platform::equals_nocase(text.substr(0, start.size()), start);
}

}  // namespace

std::string configuration_location(const std::string& config_folder, const std::string& data_folder) {
    const std::string data = platform::add_trailing_separator(data_folder);
    // Starting one character before the end of the data path keeps its separator: with data "/d/"
    // the folder "/d/+A/#1/" gives "./+A/#1/".
    if (!data_folder.empty() && starts_with_nocase(config_folder, data))
        return "." + config_folder.substr(data.size() - 1);
    // Trailing separators go first, or the last name would come out empty: "/x/#1/" gives "#1".
    std::string folder = config_folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const size_t last = folder.find_last_of('/');
    return last == std::string::npos ? folder : folder.substr(last + 1);
}

std::string configuration_serial(const std::string& config_folder) {
    const auto mcf = platform::find_path_nocase(platform::add_trailing_separator(config_folder) + "Machine.mcf");
    // A missing file and a file without the entry give the same answer, so callers cannot tell
    // them apart.
    if (!mcf) return "Unknown";
    return platform::ProfileFile(mcf->string()).GetString("Settings", "SN", "Unknown");
}

std::string welcome_html(const std::string& app_name, const WelcomeLabels& labels, const std::string& serial,
                         const std::string& location) {
    return "<html><body style=\"font-family: Tahoma, sans-serif; font-size: 10pt;\">"
           "<p><b>" +
           escaped(app_name) +
           "</b></p>"
           "<table cellspacing=\"0\" cellpadding=\"0\">"
           "<tr><td width=\"124\" style=\"white-space: nowrap;\"><b>" +
           escaped(labels.currentConfiguration) + "</b></td><td>&nbsp;" + escaped(serial) +
           "</td></tr>"
           "<tr><td width=\"124\" style=\"white-space: nowrap;\"><b>" +
           escaped(labels.locatedIn) + "</b></td><td>&nbsp;" + escaped(location) + "</td></tr></table></body></html>";
}

}  // namespace setup
