/*
 * Keeps both sets of message rows in one object, built on first use. The built-in texts fill it
 * first; a load overwrites rows from text files, and a restore brings the built-in texts back.
 * Lookups hand out pointers into these rows, so a later load or restore changes the text behind a
 * pointer that a caller has kept.
 */
#include "Lib/Nolvex/turning/message_tables.h"

#include <cstdio>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"

extern const char* const kBuiltInInterpreterMessages[];
extern const char* const kBuiltInCheckerMessages[];

namespace nolvex::turning {

namespace {

struct Tables {
    char interpreter[kInterpreterRows][kRowSize];
    char checker[kCheckerRows][kRowSize];
    Tables() { restore(); }
    void restore() {
        std::memset(interpreter, 0, sizeof interpreter);
        std::memset(checker, 0, sizeof checker);
        // Text k of the built-in list goes to row k + 1, so row 0 stays empty. A null entry ends
        // the list, and the rows after it stay empty.
        for (int row = 1; row < kInterpreterRows && kBuiltInInterpreterMessages[row - 1]; ++row)
            std::snprintf(interpreter[row], kRowSize, "%s", kBuiltInInterpreterMessages[row - 1]);
        for (int row = 1; row < kCheckerRows && kBuiltInCheckerMessages[row - 1]; ++row)
            std::snprintf(checker[row], kRowSize, "%s", kBuiltInCheckerMessages[row - 1]);
    }
};

Tables& tables() {
    static Tables t;
    return t;
}

// Line k of the file into row k; the line end stays in the row.
void load_file(const char* base, const char* extension, char (*rows)[kRowSize], int count) {
    char name[kRowSize];
    std::snprintf(name, sizeof name, "%s.%s", base, extension);
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return;
    for (int row = 0; row < count; ++row) {
        char line[kRowSize];
        // A file shorter than the table leaves the later rows as they were. A line over 255 bytes
        // runs on into the next row and shifts the ones after it.
        if (!std::fgets(line, sizeof line, file)) break;
        std::memcpy(rows[row], line, sizeof line);
    }
    std::fclose(file);
}

const char* row_of(const char (*rows)[kRowSize], int count, int code) {
    return code >= 0 && code < count ? rows[code] : "";
}

}  // namespace

bool IsSafeMessageExtension(const char* extension) { return safe_file_word(extension); }

void LoadMessageFiles(const char* extension) {
    Tables& t = tables();
    if (!IsSafeMessageExtension(extension)) return;
    load_file("SyntaxCheckInfo", extension, t.checker, kCheckerRows);
    load_file("InterpreterInfo", extension, t.interpreter, kInterpreterRows);
}

void RestoreBuiltInMessages() { tables().restore(); }

const char* InterpreterMessage(int code) { return row_of(tables().interpreter, kInterpreterRows, code); }
const char* CheckerMessage(int code) { return row_of(tables().checker, kCheckerRows, code); }

std::string FormatInterpreterMessage(int code, const char* path) {
    std::string text = InterpreterMessage(code);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path ? path : "");
    // Leaves room for the ending zero in a row-sized buffer: a 20-character row with "%s" and a
    // 250-character path gives 268 characters, cut to 255.
    if (text.size() >= kRowSize) text.resize(kRowSize - 1);
    return text;
}

}  // namespace nolvex::turning
