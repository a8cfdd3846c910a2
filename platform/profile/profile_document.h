// Internal: an INI file held as its lines, parsed once, edited line by line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

struct ProfileLine {
    enum class Kind { blank, other, section, entry, comment };
    std::string text;  // the line as in the file, without its line end (and without a BOM)
    Kind kind = Kind::blank;
    std::string name;        // section: name inside the brackets, trimmed; entry: key, trimmed
    std::string value;       // entry: text after the first '=', trimmed (quotes kept)
    bool has_value = false;  // entry: the line has '='
};

class ProfileDocument {
public:
    static ProfileDocument parse(std::string_view bytes);
    std::string serialize() const;

    // Index of the header of the first section of that name, or npos.
    std::size_t find_section(std::string_view name) const;
    // Index one past the last line of the section whose header is at `header`.
    std::size_t section_end(std::size_t header) const;
    // Index of the first entry of that key in the section at `header`, or npos.
    std::size_t find_key(std::size_t header, std::string_view key) const;

    // Edits; each returns whether the document changed.
    bool set_value(std::string_view section, std::string_view key, std::string_view value);
    bool delete_key(std::string_view section, std::string_view key);
    bool delete_section(std::string_view section);

    const std::vector<ProfileLine>& lines() const noexcept { return lines_; }
    const std::string& line_end() const noexcept { return eol_; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    static ProfileLine classify(std::string text);
    // The section headers' indices, found again after every edit: a lookup
    // passes over the headers only (a start-up makes thousands).
    void index_headers();
    bool set_value_lines(std::string_view section, std::string_view key, std::string_view value);
    bool delete_key_line(std::string_view section, std::string_view key);
    bool delete_section_lines(std::string_view section);
    std::vector<ProfileLine> lines_;
    std::vector<std::size_t> headers_;
    std::string eol_ = "\r\n";
    bool bom_ = false;
};

// Blanks as the profile functions trim them.
std::string_view trim_blanks(std::string_view text) noexcept;

}  // namespace platform::detail
