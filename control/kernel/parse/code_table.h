#pragma once
// Code tables: the word dictionary of the NC dialect. The parser knows no G
// or M code; for every word (a letter and a number) the table says what it
// does: store a value under an address letter, set a modal group, give an
// axis or centre word, skip the block, or expand into other words.
//
// Two tables are used: the machine's "Machine.COD" and the optional overlay
// "Custom.cod", which is asked first.

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Flag bits of a looked-up word.
enum CodeFlags : uint32_t {
    CODE_NO_NUMBER = 0x1,   // the word may stand without a number (a default)
    CODE_ENDS_BLOCK = 0x2,  // the rest of the line is not parsed
    CODE_HAS_TEXT = 0x8,    // the word expands into the entry's text
};

// Actions a lookup returns (what the parser does with them).
enum CodeAction : uint8_t {
    ACTION_CENTRE_INCREMENTAL = 2,
    ACTION_CENTRE_ABSOLUTE = 3,
    ACTION_ADDRESS_FIRST = 65,  // 65..90: store under address letter A..Z
    ACTION_ADDRESS_LAST = 90,
    ACTION_GROUP_FIRST = 128,  // 128..145: modal group 0..17
    ACTION_GROUP_LAST = 145,
    ACTION_GROUP2_FIRST = 160,  // 160..175: second-set group 0..15
    ACTION_GROUP2_LAST = 175,
    ACTION_AXIS_WORD = 192,
    ACTION_CENTRE_WORD = 193,
    ACTION_BLOCK_SKIP = 199,
    ACTION_OPTIONAL_SKIP = 200,
    ACTION_OPTIONAL_STOP = 201,
    ACTION_INCREMENTAL_AXIS = 204,
    ACTION_IGNORE = 205,
    ACTION_LETTER_UNDEFINED = 241,
    ACTION_CODE_UNDEFINED = 242,
};

// The code of an asterisk entry (any number).
constexpr int32_t CODE_ANY = 0x8000;

struct CodeEntry {
    int32_t code = 0;
    uint8_t actionChar = 0;
    int32_t value = 0;
    uint32_t flags = 0;
    bool hasText = false;
    std::string text;
};

// A lookup's whole answer, kept for the small codes that nearly every
// program's words have (G1, M3, and the coordinates' small tenths).
struct CodeAnswer {
    uint8_t action = 0;
    bool answered = false;   // false: an undefined code, which leaves code, flags and text alone
    bool keepsCode = false;  // the word's own code stays (of an answer for every code)
    int32_t code = 0;
    uint32_t flags = 0;
    const char* text = nullptr;
};

// Codes 0 up to this bound are answered from the letter's own array.
constexpr int32_t kDirectCodes = 128;

struct LetterRecord {
    uint32_t flags = 0;
    bool hasText = false;
    std::string text;                                 // of a letter-level line
    std::vector<std::unique_ptr<CodeEntry>> entries;  // asterisk entries first, then file order
    std::vector<CodeEntry*> buckets;                  // open-addressing table, one slot per entry
    std::array<CodeAnswer, kDirectCodes> direct;      // the answers for codes 0..kDirectCodes-1
    bool oneAnswer = false;                           // one answer for every code (an axis letter's asterisk)
    CodeAnswer any;                                   // that answer
};

struct CodeTable {
    std::array<std::unique_ptr<LetterRecord>, 127> letters;  // by upper-case character
    std::string comment;                                     // the comment characters
};

// The code form of a word's number: whole when its tenths digit is 0, else
// the number times 100 with the hundredths dropped (54.1 -> 5410).
inline int32_t code_form(double number) {
    // The tenths are the number times ten truncated: the conversion to an
    // integer truncates, where std::trunc would be a library call. A number
    // beyond any code (tenths above 1e15) keeps its sign but cannot match
    // an entry.
    const double scaled = number * 10.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15 + 1) return number < 0 ? INT32_MIN : INT32_MAX;
    const long long value = static_cast<long long>(scaled) * 10;
    const long long code = (value % 100 < 10) ? value / 100 : value;
    if (code > INT32_MAX) return INT32_MAX;
    if (code < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(code);
}

// Fills `table` from the named file, found in the machine's configuration
// folder, then the model folder, then the data folder (names matched without
// case); a name that is itself a path to an existing file is read directly.
// 0, or 1025 (cannot open), 1026 (invalid), 1024 (out of memory). A failed
// load leaves the table empty.
int load_code_table(CodeTable& table, const std::string& fileName);
int load_code_table_file(CodeTable& table, const std::filesystem::path& path);
// The same from text already read.
int load_code_table_text(CodeTable& table, const std::string& text);

// A new table loaded from the file; null on failure, with the loader's code in `result`.
std::unique_ptr<CodeTable> code_table_open(const std::string& fileName, int& result);

// The answer for a code outside the letter's array (the entries searched).
uint8_t code_table_search(const LetterRecord& rec, unsigned char letter, int32_t& code, uint32_t& flags,
                          const char*& text);

// The action of a word. `code` is the word's code form on entry and the code
// the action works with on return; `flags` and `text` (null when none) are the
// entry's. 241: letter not defined; 242: code not defined, which leaves
// `code`, `flags` and `text` as they were. Inline: the parser asks for
// every word, nearly always a small code.
inline uint8_t code_table_lookup(const CodeTable* table, char letter, int32_t& code, uint32_t& flags,
                                 const char*& text) {
    // Letters are ASCII; the table holds nothing from 127 up, which the
    // locale's upper case of a byte leaves where it is anyway.
    const auto raw = static_cast<unsigned char>(letter);
    const unsigned char c = raw >= 'a' && raw <= 'z' ? static_cast<unsigned char>(raw - 'a' + 'A') : raw;
    if (!table || c >= 127 || !table->letters[c]) return ACTION_LETTER_UNDEFINED;
    const LetterRecord& rec = *table->letters[c];
    if (rec.oneAnswer) {
        if (!rec.any.keepsCode) code = rec.any.code;
        flags = rec.any.flags;
        text = rec.any.text;
        return rec.any.action;
    }
    if (code < 0 || code >= kDirectCodes) return code_table_search(rec, c, code, flags, text);
    const CodeAnswer& a = rec.direct[static_cast<std::size_t>(code)];
    if (!a.answered) return a.action;
    code = a.code;
    flags = a.flags;
    text = a.text;
    return a.action;
}

inline void code_table_free(std::unique_ptr<CodeTable>& table) { table.reset(); }

// The overlay's file and the message its failure shows.
inline constexpr const char* kCustomCodeFile = "Custom.cod";
inline constexpr const char* kCustomCodeLoadError = "Error loading Custom.cod file.";

// Loads the overlay. A missing file is normal: null, nothing reported. Any
// other failure calls `report` with kCustomCodeLoadError and gives null, so
// that the controller goes on without the overlay.
std::unique_ptr<CodeTable> code_table_open_overlay(const std::string& fileName,
                                                   const std::function<void(const char*)>& report);
