/*
 * Splits blocks into words, fills directory pages and keeps the displayed program lines current
 * for the PROGRAM screen. The functions hold no state of their own: the line cache lives in the
 * caller's two arrays, which must come back unchanged at the next call for rows to be reused.
 */
#include "control/emulation/core/emul_prog_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace emul {

BlockWords split_block_words(const std::string& line) {
    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::istringstream words(upper);
    BlockWords out;
    for (std::string word; words >> word;) {
        // The test looks at a word's first character alone: "G1 (A) X2" stops after G1, while
        // "G1(A)" stays one G word.
        if (word[0] == '(' || word[0] == ';') break;
        if (word[0] == 'N') continue;
        auto& column = word[0] == 'G' ? out.gWords : out.otherWords;
        if (column.size() < 8) column.push_back(word);
    }
    return out;
}

std::string format_modal_code(const char* prefix, int value) {
    if (value < 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%s%02d", prefix, value);
    return text;
}

bool directory_page(const std::vector<unsigned>& programs, int page, std::array<std::string, kDirRows>& names) {
    const int count = static_cast<int>(programs.size());
    // Nine programs give 9 + 7 = 16, so page 2 passes and page 3 (24) fails; with no programs even
    // page 1 fails. On failure `names` is left as it was.
    if (page < 1 || kDirRows * page > count + kDirRows - 1) return false;
    for (int r = 0; r < kDirRows; ++r) {
        const int index = kDirRows * (page - 1) + r;
        names[r].clear();
        if (index < count) {
            char text[16];
            std::snprintf(text, sizeof text, "O%04u", programs[index]);
            names[r] = text;
        }
    }
    return true;
}

int cache_program_lines(std::array<int, 11>& rowLines, std::array<std::string, 11>& rowTexts, int first, int rows,
                        int count, const std::function<std::string(int)>& fetch) {
    rows = std::min(rows, 11);
    int fetched = 0;
    for (int r = 0; r < rows; ++r) {
        const int wanted = first + r;
        if (rowLines[r] == wanted && wanted >= 0) continue;
        rowLines[r] = wanted;
        int later = r + 1;
        while (later < rows && rowLines[later] != wanted) ++later;
        if (later < rows) {
            rowTexts[r] = rowTexts[later];
        } else if (wanted < 0 || wanted >= count) {
            rowTexts[r].clear();
        } else {
            rowTexts[r] = fetch(wanted + 1);
            std::replace(rowTexts[r].begin(), rowTexts[r].end(), '\t', ' ');
            ++fetched;
        }
    }
    return fetched;
}

bool mdi_blocks_fit(const std::vector<std::string>& blocks) {
    return std::all_of(blocks.begin(), blocks.end(),
                       [](const std::string& block) { return block.size() <= kMaxMdiBlockLength; });
}

}  // namespace emul
