/*
 * Turns class registrations into tab-separated text and back, and derives the path of a library's
 * file. Writing and reading share the "-" mark for an empty value, so a missing ProgID survives
 * the round trip. Reading splits the text into lines and the class lines into fields, then
 * collects either a class or a problem, so one bad line does not cost the others.
 */
#include "platform/com/registration_file.h"

#include "platform/com/guid.h"

namespace platform::com {
namespace {

constexpr std::size_t kFieldCount = 6;

std::string_view library_title(std::string_view library) {
    // The last dot counts: "MivoCfg.dll" gives "MivoCfg", "a.b.dll" gives "a.b", and a name
    // without a dot is kept whole.
    const auto dot = library.rfind('.');
    return dot == std::string_view::npos ? library : library.substr(0, dot);
}

std::string field_text(const std::string& value) { return value.empty() ? "-" : value; }
std::string field_value(std::string_view text) { return text == "-" ? std::string() : std::string(text); }

// The fields are views into `line`, so its text must outlive them.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find(separator, start)) != std::string_view::npos; start = end + 1) {
        fields.push_back(line.substr(start, end - start));
    }
    // What follows the last separator is a field too, even when empty: "a,b," split at commas
    // gives three fields, and an empty line gives one.
    fields.push_back(line.substr(start));
    return fields;
}

// The problem with one class line, or empty when it is sound.
std::string check_fields(const std::vector<std::string_view>& fields) {
    if (fields.size() != kFieldCount) {
        return "expected " + std::to_string(kFieldCount) + " tab-separated fields, found " +
               std::to_string(fields.size());
    }
    if (!Guid::parse(fields[0])) return "\"" + std::string(fields[0]) + "\" is not a class id";
    // "-" counts as missing here, while the last three fields may be "-".
    if (field_value(fields[1]).empty()) return "no library named";
    if (field_value(fields[2]).empty()) return "no entry point named";
    return {};
}

}  // namespace

std::filesystem::path registration_file_path(std::string_view library, const std::filesystem::path& folder) {
    return folder / (std::string(library_title(library)) + std::string(kRegistrationExtension));
}

std::string format_registration(std::span<const ClassRegistration> classes, std::string_view library) {
    std::string text = "# Classes of " + std::string(library) + ", written when the library was registered.\n";
    text += "# class id\tlibrary\tentry point\tthreading model\tProgID\tversion-independent ProgID\n";
    for (const ClassRegistration& entry : classes) {
        text += entry.clsid + '\t' + field_text(entry.library) + '\t' + field_text(entry.entry_point) + '\t' +
                field_text(entry.threading_model) + '\t' + field_text(entry.prog_id) + '\t' +
                field_text(entry.version_independent_prog_id) + '\n';
    }
    return text;
}

ParsedRegistration parse_registration(std::string_view text, std::string_view file_name) {
    ParsedRegistration parsed;
    int line_number = 0;
    for (std::string_view line : split(text, '\n')) {
        // Counted before blank and comment lines are skipped, so a problem names the line's place
        // in the file.
        ++line_number;
        // With CRLF line ends a '\r' is left over, which would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> fields = split(line, '\t');
        if (std::string problem = check_fields(fields); !problem.empty()) {
            parsed.problems.push_back(std::string(file_name) + ":" + std::to_string(line_number) + ": " + problem);
            continue;
        }
        parsed.classes.push_back({std::string(fields[0]), field_value(fields[1]), field_value(fields[2]),
                                  field_value(fields[3]), field_value(fields[4]), field_value(fields[5])});
    }
    return parsed;
}

}  // namespace platform::com
