/*
 * Turns the text of a code table into letter records and answers word lookups from them. Loading
 * goes from file name to path to text, then parse_table reads the comment characters and one group
 * per letter. Each finished group is hashed into buckets, and its common answers are worked out
 * beforehand by the same search that serves the remaining codes. Buckets and answers point into
 * the letter's entries, so a record must stay unchanged once its group is read. A malformed group
 * is signalled by an exception that load_code_table_text turns into a result code.
 */
#include "control/kernel/parse/code_table.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sstream>

#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/files.h"

namespace {

// Thrown inside the loader for a malformed file.
struct InvalidFile {};

class LineReader {
public:
    explicit LineReader(const std::string& text) : in_(text) {}
    bool next(std::string& line) {
        if (!std::getline(in_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // written on Windows
        return true;
    }

private:
    std::istringstream in_;
};

std::string::size_type first_non_blank(const std::string& line) { return line.find_first_not_of(" \t"); }

// False for a blank line, which has no first character to compare.
bool begins_with(const std::string& line, char c) {
    const auto at = first_non_blank(line);
    return at != std::string::npos && line[at] == c;
}

// An integer in C notation (decimal, 0x hexadecimal, 0 octal) at `pos`.
long read_c_integer(const std::string& line, std::size_t& pos) {
    const char* begin = line.c_str() + pos;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(begin, &end, 0);
    // A number outside 32 bits counts as 0, but its digits are still passed over. With no digits
    // at all the value is 0 and `pos` stays.
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) value = 0;
    pos += static_cast<std::size_t>(end - begin);
    return value;
}

// The action character between single quotes at `quote`; moves past the closing quote.
uint8_t read_action_char(const std::string& line, std::size_t& pos) {
    ++pos;  // the opening quote
    if (pos >= line.size()) throw InvalidFile{};
    if (line[pos] == '\'') {  // two quotes in a row: action character 0
        ++pos;
        return 0;
    }
    // The character itself is the action ('A' gives 65), unless a backslash and digits spell its
    // number: '\193' gives 193. A missing closing quote is tolerated.
    uint8_t action = static_cast<uint8_t>(line[pos]);
    if (line[pos] == '\\' && pos + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[pos + 1]))) {
        ++pos;
        long number = 0;
        while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])) && number < 1000)
            number = number * 10 + (line[pos++] - '0');
        action = static_cast<uint8_t>(number);
    } else {
        ++pos;
    }
    if (pos < line.size() && line[pos] == '\'') ++pos;
    return action;
}

struct ParsedText {
    bool present = false;
    std::string text;
    // Stays npos without a text, so that position comparisons against it treat the whole line as
    // lying before the text.
    std::size_t start = std::string::npos;  // position of the opening double quote
};

ParsedText find_text(const std::string& line, std::size_t from) {
    ParsedText t;
    t.start = line.find('"', from);
    if (t.start == std::string::npos) return t;
    t.present = true;
    const auto close = line.find('"', t.start + 1);
    // Without a closing quote the text runs to the end of the line.
    t.text = line.substr(t.start + 1, close == std::string::npos ? std::string::npos : close - t.start - 1);
    return t;
}

// An opening parenthesis before the text gives a flag value.
uint32_t read_flags(const std::string& line, std::size_t from, std::size_t textStart) {
    const auto paren = line.find('(', from);
    // A parenthesis behind the opening double quote belongs to the text and is no flag value.
    if (paren == std::string::npos || paren > textStart) return 0;
    std::size_t pos = paren + 1;
    return static_cast<uint32_t>(read_c_integer(line, pos));
}

// Reads one line with a parenthesis, which the caller has checked. For example (54.1) '\193' 5 (2)
// "X" gives code 5410, action character 193, value 5 and flags 2, to which CODE_HAS_TEXT is added,
// making 10.
void read_entry_line(const std::string& line, LetterRecord& letter) {
    std::size_t pos = line.find('(') + 1;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    int32_t code = 0;
    if (pos < line.size() && line[pos] == '*') {
        code = CODE_ANY;
        ++pos;
    } else {
        const char* begin = line.c_str() + pos;
        char* end = nullptr;
        const double number = std::strtod(begin, &end);
        code = code_form(number);
        pos += static_cast<std::size_t>(end - begin);
    }
    const ParsedText text = find_text(line, pos);
    const auto quote = line.find('\'', pos);
    // A single quote inside the text is not an action, hence the comparison with the text's start.
    if (quote == std::string::npos || quote > text.start) {
        // No action: the line defines the letter itself.
        letter.flags |= read_flags(line, pos, text.start) | CODE_NO_NUMBER;
        if (text.present) {
            letter.hasText = true;
            letter.text = text.text;
            letter.flags |= CODE_HAS_TEXT;
        }
        return;
    }
    // The order of the reads matters: read_action_char leaves `p` behind the closing quote, where
    // the value starts, and the flags are looked for only behind the value.
    auto entry = std::make_unique<CodeEntry>();
    entry->code = code;
    std::size_t p = quote;
    entry->actionChar = read_action_char(line, p);
    entry->value = static_cast<int32_t>(read_c_integer(line, p));
    entry->flags = read_flags(line, p, text.start);
    if (text.present) {
        entry->hasText = true;
        entry->text = text.text;
        entry->flags |= CODE_HAS_TEXT;
    }
    if (letter.entries.size() >= 127) throw InvalidFile{};  // the count is one byte
    if (code == CODE_ANY) {
        // Asterisk entries come first in the letter's order.
        auto firstNumbered = letter.entries.begin();
        while (firstNumbered != letter.entries.end() && (*firstNumbered)->code == CODE_ANY) ++firstNumbered;
        // Going behind the asterisk entries already there keeps them in file order, and being
        // ahead of the numbered ones lets place_entries give the first of them bucket 0.
        letter.entries.insert(firstNumbered, std::move(entry));
    } else {
        letter.entries.push_back(std::move(entry));
    }
}

int32_t slot_start(int32_t code, std::size_t count) {
    // One division: a negative remainder is brought into range by adding.
    const int32_t n = static_cast<int32_t>(count);
    // The remainder takes the sign of the code: -7 with 5 slots gives -2, which becomes slot 3.
    // The count must not be 0.
    const int32_t r = code % n;
    return r < 0 ? r + n : r;
}

uint8_t search_letter(const LetterRecord& rec, unsigned char c, int32_t& code, uint32_t& flags, const char*& text);

// The answers depend on the letter's entries alone, which no longer change
// once placed; the texts they point at live as long as the record.
void fill_direct_answers(LetterRecord& letter, unsigned char c) {
    // Its address marks an answer the search did not touch. Null cannot serve for that, because a
    // defined code without a text also gives null.
    static const char untouched = 0;
    for (int32_t code = 0; code < kDirectCodes; ++code) {
        CodeAnswer& a = letter.direct[static_cast<std::size_t>(code)];
        a.code = code;
        a.flags = 0;
        a.text = &untouched;
        // The search may replace the code, so the stored one is what the action works with, not
        // always the index.
        a.action = search_letter(letter, c, a.code, a.flags, a.text);
        a.answered = a.text != &untouched;
        if (!a.answered) a.text = nullptr;
    }
}

// A letter with only a default, or only one asterisk entry, answers every
// code alike; whether it keeps the word's code is seen from two codes no
// entry gives.
void fill_single_answer(LetterRecord& letter, unsigned char c) {
    const bool hasDefault = letter.flags & CODE_NO_NUMBER;
    const std::size_t count = letter.buckets.size();
    // With a default and a single bucket the search takes that bucket without comparing codes, so
    // the answer cannot depend on the word's number.
    letter.oneAnswer = hasDefault && count <= 1;
    if (!letter.oneAnswer) return;
    constexpr int32_t kProbes[] = {12345, -54321};
    bool keeps = true;
    for (int32_t probe : kProbes) {
        CodeAnswer& a = letter.any;
        a.code = probe;
        a.flags = 0;
        a.text = nullptr;
        a.action = search_letter(letter, c, a.code, a.flags, a.text);
        // An entry that sets a fixed code can match one probe by chance but not both. A value of
        // 12345 passes the first and fails the second, and the fixed code is then left in `any`.
        keeps = keeps && a.code == probe;
    }
    letter.any.answered = true;
    letter.any.keepsCode = keeps;
}

// Linear probing into exactly as many slots as entries, so a free slot is always found and none is
// left empty at the end. With three entries, the asterisk takes slot 0, code 3 starts at 0 and
// moves to 1, and code 4 starts at 1 and moves to 2. Of two entries with the same code the earlier
// one is met first and wins.
void place_entries(LetterRecord& letter) {
    const std::size_t count = letter.entries.size();
    letter.buckets.assign(count, nullptr);
    for (const auto& entry : letter.entries) {
        std::size_t slot = 0;
        if (entry->code == CODE_ANY)
            letter.flags |= CODE_NO_NUMBER;
        else
            slot = static_cast<std::size_t>(slot_start(entry->code, count));
        while (letter.buckets[slot]) slot = (slot + 1) % count;
        letter.buckets[slot] = entry.get();
    }
}

// One letter group, from its letter line to the line that closes it.
std::unique_ptr<LetterRecord> read_group(LineReader& reader, char& letterChar) {
    std::string line;
    if (!reader.next(line)) throw InvalidFile{};
    const auto quote = line.find('\'');
    if (quote == std::string::npos || quote + 1 >= line.size()) throw InvalidFile{};
    const unsigned char c = static_cast<unsigned char>(line[quote + 1]);
    // The table has 127 places, indexed by this character.
    if (c >= 127 || c == 0) throw InvalidFile{};
    letterChar = static_cast<char>(std::toupper(c));
    auto letter = std::make_unique<LetterRecord>();
    for (;;) {
        if (!reader.next(line)) throw InvalidFile{};  // the file ends inside the group
        if (begins_with(line, '}') || line.find('(') == std::string::npos) break;
        read_entry_line(line, *letter);
    }
    // The buckets must come first: both fills search them, and placing an asterisk entry also sets
    // the default flag they depend on.
    place_entries(*letter);
    fill_direct_answers(*letter, static_cast<unsigned char>(letterChar));
    fill_single_answer(*letter, static_cast<unsigned char>(letterChar));
    return letter;
}

// Lines ahead of the first opening brace are skipped.
int parse_table(CodeTable& table, const std::string& text) {
    LineReader reader(text);
    std::string line;
    do {
        if (!reader.next(line)) return IERR_CODE_FILE_INVALID;
    } while (!begins_with(line, '{'));

    if (!reader.next(line)) return IERR_CODE_FILE_INVALID;
    const auto open = line.find('"');
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return IERR_CODE_FILE_INVALID;
    table.comment = line.substr(open + 1, close - open - 1);

    // The opening brace of the first group, or the closing brace of a table
    // that holds only its comment characters.
    if (!reader.next(line) || begins_with(line, '}')) return 0;
    for (;;) {
        char letterChar = 0;
        auto letter = read_group(reader, letterChar);
        // A letter given twice keeps only its last group.
        table.letters[static_cast<unsigned char>(letterChar)] = std::move(letter);
        // The closing line of the group is already consumed, so this one is the next group's
        // opening brace or the table's closing one. The end of the text is accepted as the end of
        // the table.
        if (!reader.next(line) || begins_with(line, '}')) return 0;
    }
}

}  // namespace

int load_code_table_text(CodeTable& table, const std::string& text) {
    // Destroys the old records, and with them every text pointer an earlier lookup returned.
    table = CodeTable{};
    try {
        const int result = parse_table(table, text);
        if (result != 0) table = CodeTable{};
        return result;
    } catch (const InvalidFile&) {
        table = CodeTable{};
        return IERR_CODE_FILE_INVALID;
    } catch (const std::bad_alloc&) {
        table = CodeTable{};
        return IERR_OUT_OF_MEMORY;
    }
}

int load_code_table_file(CodeTable& table, const std::filesystem::path& path) {
    const auto found = platform::find_path_nocase(path);
    std::string text;
    if (!found || !platform::regular_file_exists(*found) || !platform::read_file(*found, text)) {
        table = CodeTable{};
        return IERR_CODE_FILE_OPEN;
    }
    return load_code_table_text(table, text);
}

int load_code_table(CodeTable& table, const std::string& fileName) {
    if (const auto found = app_settings().FindMachineFile(fileName)) return load_code_table_file(table, *found);
    return load_code_table_file(table, fileName);
}

std::unique_ptr<CodeTable> code_table_open(const std::string& fileName, int& result) {
    auto table = std::unique_ptr<CodeTable>(new (std::nothrow) CodeTable{});
    if (!table) {
        result = IERR_OUT_OF_MEMORY;
        return nullptr;
    }
    result = load_code_table(*table, fileName);
    if (result != 0) table.reset();
    return table;
}

std::unique_ptr<CodeTable> code_table_open_overlay(const std::string& fileName,
                                                   const std::function<void(const char*)>& report) {
    int result = 0;
    auto table = code_table_open(fileName, result);
    // The table is already null on any failure; only the message depends on the kind. `report` may
    // be empty.
    if (result != 0 && result != IERR_CODE_FILE_OPEN && report) report(kCustomCodeLoadError);
    return table;
}

namespace {

// Action character 0 makes the value's low byte the action and keeps the word's code: '' 205 gives
// action 205. Character 1 does the same but sets the code to 1. Any other character is itself the
// action, and the value becomes the code.
uint8_t take_entry(const CodeEntry& e, int32_t& code, uint32_t& flags, const char*& text) {
    flags = e.flags;
    text = e.hasText ? e.text.c_str() : nullptr;
    switch (e.actionChar) {
    case 0: return static_cast<uint8_t>(e.value & 0xFF);
    case 1: code = 1; return static_cast<uint8_t>(e.value & 0xFF);
    default: code = e.value; return e.actionChar;
    }
}

uint8_t search_letter(const LetterRecord& rec, unsigned char c, int32_t& code, uint32_t& flags, const char*& text) {
    const bool hasDefault = rec.flags & CODE_NO_NUMBER;
    const std::size_t count = rec.buckets.size();
    // A letter defined without entries is its own action: X gives 88, with the word's code kept.
    if (hasDefault && count == 0) {
        flags = rec.flags;
        text = rec.hasText ? rec.text.c_str() : nullptr;
        return c;
    }
    if (count == 0) return ACTION_CODE_UNDEFINED;
    if (hasDefault && count == 1) return take_entry(*rec.buckets[0], code, flags, text);
    const std::size_t start = static_cast<std::size_t>(slot_start(code, count));
    std::size_t slot = start;
    // No slot is empty, so only a match or the return to the start ends the probing.
    do {
        if (rec.buckets[slot]->code == code) return take_entry(*rec.buckets[slot], code, flags, text);
        slot = slot + 1 < count ? slot + 1 : 0;
    } while (slot != start);
    // Bucket 0 holds the first asterisk entry when there is one.
    if (hasDefault) return take_entry(*rec.buckets[0], code, flags, text);
    return ACTION_CODE_UNDEFINED;
}

}  // namespace

uint8_t code_table_search(const LetterRecord& rec, unsigned char letter, int32_t& code, uint32_t& flags,
                          const char*& text) {
    return search_letter(rec, letter, code, flags, text);
}
