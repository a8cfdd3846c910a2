#pragma once
// The interpreter's and the checker's message tables: 256-byte rows, built in
// (GBK) or replaced line by line from "InterpreterInfo.<ext>" and
// "SyntaxCheckInfo.<ext>" in the current directory.

#include <string>

namespace nolvex::turning {

constexpr int kInterpreterRows = 50;
constexpr int kCheckerRows = 342;
constexpr int kRowSize = 256;

// Loads both files for the extension; a missing file, or an extension with
// characters other than letters, digits, "_" and "-", keeps the rows.
void LoadMessageFiles(const char* extension);
// Puts the built-in rows back.
void RestoreBuiltInMessages();

// Row `code` of a table; empty for codes outside it.
const char* InterpreterMessage(int code);
const char* CheckerMessage(int code);

// The row of `code` with its first "%s" replaced by the path; the rest of the
// row, other "%" sequences included, stays as written.
std::string FormatInterpreterMessage(int code, const char* path);

bool IsSafeMessageExtension(const char* extension);

}  // namespace nolvex::turning
