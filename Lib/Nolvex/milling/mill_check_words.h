#pragma once
// The milling checker's word rules: each (word text) gives an error number
// or 0.

#include <string>
#include <vector>

#include "Lib/Nolvex/turning/check_words.h"

namespace nolvex::milling {

using turning::CheckWord;

// True when the text holds a G word whose number equals n.
bool HasGCode(const char* text, int n);
// The block's words (at most 25 of at most 14 characters): 11 beyond, 8
// for a word that does not start with a letter.
int SplitCheckWords(const char* block, std::vector<CheckWord>& words);
int CheckAxisWord(const CheckWord& word, int index, const char* block);
int CheckPWord(const CheckWord& word, const char* block);
int CheckQWord(const CheckWord& word, const char* block);
// kind 0 S, 1 T, 2 H, 3 D, 4 M; `count` the words of that letter so far.
int CheckAddressWord(int count, const CheckWord& word, int kind, const char* block);
int CheckGWord(const CheckWord& word);

}  // namespace nolvex::milling
