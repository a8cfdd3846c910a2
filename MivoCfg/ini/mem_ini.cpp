/*
 * Keeps INI files in memory as an ordered list of sections, each with its entries and comments in
 * order, and writes them back as text. Loading splits the text into lines: a header appends a
 * section and makes it current, and other lines go to the current section. Loading a further file
 * appends to the same list, and lookups return the first match without regard to case, so earlier
 * files win. Deleted sections and entries stay in the list, marked, and are left out on saving.
 */
#include "MivoCfg/ini/mem_ini.h"

#include <utility>

#include "platform/files/files.h"

namespace mivocfg {

// A key starting with ';' makes the entry a comment, with the whole line held as its key. Setting
// an entry also clears its deleted mark, so it is saved again.
int INIValue::Set(std::string key, std::string value) {
    comment_ = !key.empty() && key.front() == ';';
    key_ = std::move(key);
    value_ = std::move(value);
    deleted_ = false;
    return 1;
}

int INISection::SetName(std::string name) {
    name_ = std::move(name);
    deleted_ = false;
    return 1;
}

// Equal keys are not merged: both entries are kept and saved, and FindValue returns the first.
int INISection::AddValue(INIValue value) {
    entries_.push_back(std::move(value));
    return 1;
}

INIValue* INISection::FindValue(std::string_view key) {
    // as_const selects the const overload; without it this function would call itself without end.
    // The cast is sound because the section is not const here.
    return const_cast<INIValue*>(std::as_const(*this).FindValue(key));
}

const INIValue* INISection::FindValue(std::string_view key) const {
    for (const INIValue& entry : entries_) {
        if (!entry.is_comment() && platform::equals_nocase(entry.key(), key)) return &entry;
    }
    return nullptr;
}

// Returns 0 when an existing entry was changed and 1 when a new one was added at the end.
int INISection::SetValue(std::string_view key, std::string value) {
    if (INIValue* found = FindValue(key)) {
        found->set_value(std::move(value));
        return 0;
    }
    AddValue(INIValue(std::string(key), std::move(value)));
    return 1;
}

// The caller shares the section with the list, so changes made through the pointer are saved too.
std::shared_ptr<INISection> CMemINI::FindSection(std::string_view name) const {
    for (const auto& section : sections_) {
        if (platform::equals_nocase(section->name(), name)) return section;
    }
    return nullptr;
}

int CMemINI::AddSection(std::string name) {
    // A refused name leaves the current section in place, so lines after "[]" go to the section
    // before it.
    if (name.empty()) return 0;
    return AttachSection(std::make_shared<INISection>(std::move(name)));
}

int CMemINI::AttachSection(std::shared_ptr<INISection> section) {
    // The list takes its copy before the move; the other way round it would store a null pointer.
    sections_.push_back(section);
    current_ = std::move(section);
    return 1;
}

void CMemINI::ParseLine(std::string_view line) {
    if (!current_) return;  // lines before the first section header have no home
    if (!line.empty() && line.front() == ';') {
        current_->AddValue(INIValue(std::string(line), {}));
        return;
    }
    // The first '=' divides the line: "a=b=c" gives key "a" and value "b=c". Blanks around it stay
    // in key and value. A line without '=' is dropped and so is missing after a save.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    current_->AddValue(INIValue(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))));
}

namespace {

constexpr std::string_view kLeadingBlanks = " \t\r\n\v\f";

// The name in a "[name]" header line; false when the "]" is missing (the
// line is then ignored). Text after the "]" does not count.
bool header_name(std::string_view line, std::string& name) {
    // The caller has seen the '[' at position 0. For "[Axis] x" the ']' is at 5, and the 4
    // characters from position 1 are the name.
    const auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    name.assign(line.substr(1, close - 1));
    return true;
}

}  // namespace

void CMemINI::load_text(std::string_view text) {
    // Each file starts afresh: its own lines before its first header are
    // dropped rather than joining a section of an earlier file.
    current_.reset();
    while (!text.empty()) {
        const auto end = text.find('\n');
        // Without a final newline end is npos, and substr then takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // Blanks are stripped at the front only, so trailing ones remain part of a value.
        const auto first = line.find_first_not_of(kLeadingBlanks);
        line = first == std::string_view::npos ? std::string_view() : line.substr(first);
        if (!line.empty() && line.front() == '[') {
            std::string name;
            if (header_name(line, name)) AddSection(std::move(name));
        } else {
            ParseLine(line);
        }
    }
}

int CMemINI::Load(std::string_view path) {
    std::string text;
    // An unreadable file returns 0 before anything held in memory has changed.
    if (!platform::read_file(platform::resolve_windows_path(path), text)) return 0;
    load_text(text);
    return 1;
}

// Each section ends with an empty line, whatever the spacing in the loaded file was.
std::string CMemINI::saved_text() const {
    std::string text;
    for (const auto& section : sections_) {
        if (section->is_deleted()) continue;
        text += "[" + section->name() + "]\r\n";
        for (const INIValue& entry : section->entries()) {
            if (entry.is_deleted()) continue;
            text += entry.is_comment() ? entry.key() : entry.key() + "=" + entry.value();
            text += "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

int CMemINI::Save(std::string_view path) const {
    const std::error_code error = platform::atomic_write_file(platform::resolve_windows_path(path), saved_text());
    return error ? 0 : 1;
}

}  // namespace mivocfg
