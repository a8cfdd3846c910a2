/*
 * Turns the bytes of an INI file into a list of labelled lines, edits that list and joins it back
 * into bytes, without touching the disk. Parsing cuts the text at each LF and labels every piece;
 * lookups go by the labels, while serialising uses the kept text, so an unedited line keeps its
 * spelling. The header index holds positions in the line list, so the public edits wrap private
 * ones that change lines and rebuild the index afterwards.
 */
#include "platform/profile/profile_document.h"

#include "platform/files/files.h"

namespace platform::detail {
namespace {

bool is_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

// The result is a view into the caller's text, so it must be copied before that text is moved or
// changed.
std::string_view trim_blanks(std::string_view text) noexcept {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The order of the tests matters: ";a=b" must be caught as a comment before the search for '=',
// and "[a=b]" as a section. A '[' with no ']' falls through and becomes an entry.
ProfileLine ProfileDocument::classify(std::string text) {
    ProfileLine line;
    const std::string_view body = trim_blanks(text);
    if (body.empty()) {
        line.kind = ProfileLine::Kind::blank;
    } else if (body.front() == ';') {
        line.kind = ProfileLine::Kind::comment;
    } else if (body.front() == '[' && body.find(']') != std::string_view::npos) {
        line.kind = ProfileLine::Kind::section;
        // The name stops at the first ']', so "[ab] x]" is section "ab".
        line.name = std::string(trim_blanks(body.substr(1, body.find(']') - 1)));
    } else {
        const std::size_t eq = body.find('=');
        // Without '=', eq is npos and substr takes the whole body, so a bare "key" becomes an
        // entry with has_value false.
        const std::string_view key = trim_blanks(body.substr(0, eq));
        if (key.empty()) {
            line.kind = ProfileLine::Kind::other;  // "=value": no key to find or list
        } else {
            line.kind = ProfileLine::Kind::entry;
            line.name = std::string(key);
            if (eq != std::string_view::npos) {
                line.has_value = true;
                line.value = std::string(trim_blanks(body.substr(eq + 1)));
            }
        }
    }
    // Moved last because body and key are views into text; the name and value above are already
    // copies.
    line.text = std::move(text);
    return line;
}

ProfileDocument ProfileDocument::parse(std::string_view bytes) {
    ProfileDocument doc;
    if (bytes.substr(0, kBom.size()) == kBom) {
        doc.bom_ = true;
        bytes.remove_prefix(kBom.size());
    }
    const std::size_t first_lf = bytes.find('\n');
    // The first LF decides for the whole file: "a\r\nb\n" counts as CR LF, "a\nb\r\n" as LF. With
    // no LF at all the result is CR LF.
    doc.eol_ = (first_lf != std::string_view::npos && (first_lf == 0 || bytes[first_lf - 1] != '\r')) ? "\n" : "\r\n";
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without LF ends at the end of the bytes. When the bytes do end in LF, start
        // reaches the size and the loop stops, so no extra empty line is stored.
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view text = bytes.substr(start, end - start);
        // Only in a CR LF file is a CR part of the line end; in an LF file it is
        // text, else a line ending in CRs loses one on every save.
        if (doc.eol_ == "\r\n" && !text.empty() && text.back() == '\r') text.remove_suffix(1);
        doc.lines_.push_back(classify(std::string(text)));
        start = next;
    }
    doc.index_headers();
    return doc;
}

std::string ProfileDocument::serialize() const {
    std::string out;
    std::size_t size = bom_ ? kBom.size() : 0;
    for (const ProfileLine& line : lines_) size += line.text.size() + eol_.size();
    out.reserve(size);
    if (bom_) out += kBom;
    // Each line gets the line end, the last one too, even if the file read had none there.
    for (const ProfileLine& line : lines_) {
        out += line.text;
        out += eol_;
    }
    return out;
}

std::size_t ProfileDocument::find_section(std::string_view name) const {
    name = trim_blanks(name);
    // headers_ is in ascending file order, so the first match is the first such section in the
    // file.
    for (const std::size_t i : headers_)
        if (equals_nocase(lines_[i].name, name)) return i;
    return npos;
}

void ProfileDocument::index_headers() {
    headers_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == ProfileLine::Kind::section) headers_.push_back(i);
}

bool ProfileDocument::set_value(std::string_view section, std::string_view key, std::string_view value) {
    const bool changed = set_value_lines(section, key, value);
    // Inserting or erasing lines shifts the positions after them, so old indices would point at
    // wrong lines. When nothing changed, the index still holds.
    if (changed) index_headers();
    return changed;
}

bool ProfileDocument::delete_key(std::string_view section, std::string_view key) {
    const bool changed = delete_key_line(section, key);
    if (changed) index_headers();
    return changed;
}

bool ProfileDocument::delete_section(std::string_view section) {
    const bool changed = delete_section_lines(section);
    if (changed) index_headers();
    return changed;
}

// Blank lines and comments just above the next header count as part of this section. For the last
// section the result is the number of lines.
std::size_t ProfileDocument::section_end(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != ProfileLine::Kind::section) ++i;
    return i;
}

// The header must not be npos: npos + 1 wraps to 0, and the search would run over the lines before
// the first section. Callers test find_section's result first.
std::size_t ProfileDocument::find_key(std::size_t header, std::string_view key) const {
    key = trim_blanks(key);
    const std::size_t end = section_end(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == ProfileLine::Kind::entry && equals_nocase(lines_[i].name, key)) return i;
    return npos;
}

bool ProfileDocument::set_value_lines(std::string_view section, std::string_view key, std::string_view value) {
    section = trim_blanks(section);
    key = trim_blanks(key);
    const std::size_t header = find_section(section);
    if (header == npos) {
        // One separating blank line, left out when the document is empty or already ends in a
        // blank line.
        if (!lines_.empty() && lines_.back().kind != ProfileLine::Kind::blank) lines_.push_back(classify(""));
        lines_.push_back(classify("[" + std::string(section) + "]"));
        lines_.push_back(classify(std::string(key) + "=" + std::string(value)));
        return true;
    }
    const std::size_t at = find_key(header, key);
    if (at != npos) {
        ProfileLine& line = lines_[at];
        // The stored value keeps its quotes, so writing x over "x" is a change. A bare key without
        // '=' is always rewritten, even for an empty value.
        if (line.has_value && line.value == value) return false;
        std::string text;
        const std::size_t eq = line.text.find('=');
        if (eq != std::string::npos) {
            // Keep the key as spelled, the blanks around '=' included.
            std::size_t keep = eq + 1;
            while (keep < line.text.size() && (line.text[keep] == ' ' || line.text[keep] == '\t')) ++keep;
            // For "Port = 80" and value 90, eq is 5 and keep stops at 7, so "Port = " is kept and
            // the line becomes "Port = 90".
            text = line.text.substr(0, keep);
        } else {
            text = std::string(trim_blanks(line.text)) + "=";
        }
        text += value;
        // Classified again so that name, value and has_value agree with the new text.
        line = classify(std::move(text));
        return true;
    }
    // Steps back over the blank lines before the next header, so they go on separating the
    // sections. With the header at 0, an entry at 1, a blank at 2 and the next header at 3, insert
    // goes from 3 to 2. The bound keeps it below its own header.
    std::size_t insert = section_end(header);
    while (insert > header + 1 && lines_[insert - 1].kind == ProfileLine::Kind::blank) --insert;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert),
                  classify(std::string(key) + "=" + std::string(value)));
    return true;
}

bool ProfileDocument::delete_key_line(std::string_view section, std::string_view key) {
    const std::size_t header = find_section(section);
    if (header == npos) return false;
    const std::size_t at = find_key(header, key);
    if (at == npos) return false;
    // Only the first matching entry goes; a later duplicate in the section stays and is the one
    // found next.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool ProfileDocument::delete_section_lines(std::string_view section) {
    const std::size_t header = find_section(section);
    if (header == npos) return false;
    const std::size_t end = section_end(header);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    // Compared after the erase, when lines_ has already shrunk: header equals the size only if
    // nothing followed the section.
    if (header == lines_.size())  // the section was the last one: no blank tail
        while (!lines_.empty() && lines_.back().kind == ProfileLine::Kind::blank) lines_.pop_back();
    return true;
}

}  // namespace platform::detail
