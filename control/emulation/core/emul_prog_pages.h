#pragma once
// The plain pieces of the PROGRAM screen: the words of a block as the
// CURRNT and NEXT pages split them, the program directory's pages, the
// cache of displayed program lines and the MDI block limits.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace emul {

// G words and the other words of a block, at most 8 of each: upper case,
// cut at blanks, N words dropped, scanning ends at a "(" or ";" word.
struct BlockWords {
    std::vector<std::string> gWords;
    std::vector<std::string> otherWords;
};
BlockWords split_block_words(const std::string& line);

// "%s%02d" of the prefix and the value; empty for a negative value.
std::string format_modal_code(const char* prefix, int value);

// One directory page: 8 names ("O%04d", empty after the last program).
// False (nothing to show) when page p does not exist: p < 1 or 8p > N + 7.
inline constexpr int kDirRows = 8;
bool directory_page(const std::vector<unsigned>& programs, int page, std::array<std::string, kDirRows>& names);

// The displayed-line cache of the line pages: row r shows program line
// first + r (0-based). A row keeps its text when it shows the same line,
// takes it from a later row that shows it, else `fetch` (1-based line)
// is asked, tabs become blanks; lines outside 0..count-1 are empty. The
// number of lines fetched is returned.
int cache_program_lines(std::array<int, 11>& rowLines, std::array<std::string, 11>& rowTexts, int first, int rows,
                        int count, const std::function<std::string(int)>& fetch);

// The MDI list keeps at most this many blocks; a block must stay below the
// kernel's line length (it reads 127 characters of a line).
inline constexpr std::size_t kMaxMdiBlocks = 10;
inline constexpr std::size_t kMaxMdiBlockLength = 125;
// Whether every block fits the kernel's line buffer.
bool mdi_blocks_fit(const std::vector<std::string>& blocks);

}  // namespace emul
