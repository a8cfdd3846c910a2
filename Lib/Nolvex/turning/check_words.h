#pragma once
// The checker's rules for one address word and its value.

#include <string>

namespace nolvex::turning {

// One word of a block: its address ("X", or ",A" for the comma words) and
// the text after it.
struct CheckWord {
    std::string address;
    std::string value;
};

int CheckAxisValue(const CheckWord& word, int k, const char* block);
int CheckFeedWord(const CheckWord& word);
int CheckPWord(const CheckWord& word, const char* block);
int CheckQWord(const CheckWord& word, const char* block);
int CheckLWord(const CheckWord& word, const char* block);
int CheckCountedWord(int count, char kind, const CheckWord& word);
int CheckMWord(const CheckWord& word, const char* block);
int CheckGWord(const CheckWord& word);
// "A", ",A", "C", ",C", ",R": after the letter (and one "-") a value of
// digits and ".".
int CheckCornerWord(const CheckWord& word, int noValue, int illegal);

// The text of an axis-like word at index k: no digits 4k + 32, a stray
// character or a sign after the first place 4k + 33, else 0.
int CheckAxisText(const CheckWord& word, int k);
// Only the allowed characters, and "/" only as block skip: else 5.
int CheckBlockCharacters(const char* block, const char* allowed);

bool Contains(const char* block, const char* part);
// Helpers of the word checks: a text of only these characters, a word's
// value, any of these characters in it, and the sub-program file an M98 P
// or L number names.
bool OnlyChars(const std::string& text, const char* allowed);
double WordValue(const std::string& text);
bool HasAnyChar(const std::string& text, const char* chars);
void SetCalledFile(const std::string& number);
bool ContainsAny(const char* block, const char* letters);

// The rules both dialects' checkers share. Hidden: each library exports only
// its entry points.
#pragma GCC visibility push(hidden)
// An O or N word, the n-th of its letter in the block: 21-24 for O, 27-30
// for N (repeated, no value, not only digits, above 99999999), else 0.
int CheckSequenceWord(const CheckWord& word, int n);
// The P of an M98 without L names the called file by its last four digits
// (fewer are padded with zeros).
void NoteCalledProgramP(const std::string& value, const char* block);
// 149 when a feed move (G01-G03, G31) comes before any feed was written.
int CheckFeedGiven();
// G40 written in the block (`cancel`) after G41 or G42 written in it:
// refused on an arc (139) and after either code (140, 141), else the side is
// cleared. Then G53 under G91 is refused (143).
int CheckCompensationCancel(const char* block, bool cancel, bool arc, bool left, bool right);
// The end of one block's check: the sub-program step, then the one-shot and
// machine-coordinate slots cleared.
int FinishBlockCheck(char* path);
// A G word's number into `g`: 116 without one, 117 for any other text.
int ReadCheckedGNumber(const CheckWord& word, int& g);
#pragma GCC visibility pop

}  // namespace nolvex::turning
