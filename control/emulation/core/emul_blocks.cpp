#include "control/emulation/core/emul_blocks.h"

#include <cctype>
#include <cstdlib>

#include "control/emulation/core/emul_text.h"

namespace emul {
namespace {

void remove_all(std::string& text, char c) { std::erase(text, c); }

std::string normalize(std::string text) {
    if (auto open = text.find('('); open != std::string::npos) text.insert(open + 1, " ");
    if (auto end = text.find(';'); end != std::string::npos) text.insert(end, " ");
    text = trim_text(text);
    for (auto pair = text.find("  "); pair != std::string::npos; pair = text.find("  ")) text.erase(pair, 1);
    return text;
}

// The raw blocks of the joined lines: each ends at a ";", the rest of the
// last line is a block of its own.
std::vector<std::string> raw_blocks(const std::vector<std::string>& lines) {
    std::vector<std::string> blocks;
    std::string running;
    for (const std::string& line : lines)
        for (char c : line) {
            running += c;
            if (c == ';') blocks.push_back(std::move(running)), running.clear();
        }
    if (!running.empty()) blocks.push_back(std::move(running));
    return blocks;
}

std::string without_leading_blanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// One raw block with its words separated; `afterM20` carries the M20 rule
// (a block after an M20 block is kept as written) to the next block.
std::string respace_block(const std::string& raw, const std::string& commentChars, bool& afterM20) {
    if (afterM20) {
        afterM20 = false;
        return raw;
    }
    std::string out;
    bool noComment = true, wordStarted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const bool commentStart = commentChars.find(c) != std::string::npos;
        if (u == '$' || u == '%') wordStarted = true;
        if (noComment && wordStarted && (std::isalpha(static_cast<unsigned char>(u)) || commentStart)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
            if (commentStart) noComment = false;
        }
        if (c == ' ') continue;
        if (u == 'M' && std::atoi(raw.c_str() + i + 1) == 20) afterM20 = true;
        out += (u == 'N' || u == 'O') ? u : c;
        wordStarted = true;
        if (commentStart) {
            out += raw.substr(i + 1);
            break;
        }
    }
    return out;
}

// A block kept as written after an M20 block loses its leading blanks too:
// the word model takes a line's first word to start at its first character,
// and a line beginning with a blank would hold an empty first word the
// cursor stops on and cannot leave.
std::string rewrite_block(const std::string& raw, const std::string& commentChars, bool& afterM20) {
    return without_leading_blanks(respace_block(raw, commentChars, afterM20));
}

}  // namespace

void normalize_blocks(std::vector<std::string>& texts) {
    for (std::string& text : texts) text = normalize(std::move(text));
}

bool split_blocks(std::vector<std::string>& lines, const std::string& commentChars) {
    if (lines.empty()) return false;
    normalize_blocks(lines);
    const std::vector<std::string> raws = raw_blocks(lines);
    lines.clear();
    bool afterM20 = false;
    for (const std::string& raw : raws) lines.push_back(rewrite_block(raw, commentChars, afterM20));
    return true;
}

std::string editor_line_to_block(const std::string& line) {
    std::string text = line;
    const auto semicolon = text.find(';');
    const auto paren = text.find('(');
    if (paren != std::string::npos && paren < semicolon) {
        remove_all(text, ';');
    } else if (semicolon != std::string::npos) {
        std::string comment = text.substr(semicolon + 1);
        remove_all(comment, ';');
        comment = trim_text(comment);
        text = text.substr(0, semicolon) + (comment.empty() ? std::string() : "( " + comment + " )");
    }
    text += " ;";
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> editor_lines_to_blocks(const std::vector<std::string>& lines,
                                                const std::string& commentChars) {
    std::vector<std::string> blocks;
    blocks.reserve(lines.size());
    for (const std::string& line : lines) blocks.push_back(editor_line_to_block(line));
    split_blocks(blocks, commentChars);
    return blocks;
}

std::string join_blocks(const std::vector<std::string>& blocks) {
    std::string text;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i) text += '\n';
        text += blocks[i];
    }
    return text;
}

}  // namespace emul
