/*
 * Rewrites a program line by line, changing N words, blanks and comments as the settings ask.
 * renumber_program numbers a line by its position, start + index * increment, and one
 * LineRenumberer scans it character by character into an output string. Because the number depends
 * on the position alone, the target of an M99 P return can be worked out before its line has been
 * reached. A line with M20 makes the next one pass through untouched, and a cancel from a callback
 * ends the job with the text incomplete.
 */
#include "control/editor/nc_renumber.h"

#include <algorithm>
#include <cctype>

#include "platform/profile/profile_file.h"

namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The whole number that follows `at` (blanks allowed before it); -1 when
// there is none. `end` is set behind it.
long number_after(const std::string& text, std::size_t at, std::size_t& end) {
    std::size_t i = at;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || !is_digit(text[i])) {
        // Without a number `end` stays at `at`, so the blanks that were looked over are not
        // consumed.
        end = at;
        return -1;
    }
    long value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) value = std::min(value * 10 + (text[i] - '0'), 1000000000L);
    end = i;
    return value;
}

// True when the text holds M99 (either case, blanks allowed after M).
bool holds_m99(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != 'M') continue;
        std::size_t end = 0;
        // The whole number is compared, so M099 matches and M990 does not.
        if (number_after(text, i + 1, end) == 99) return true;
    }
    return false;
}

void trim_trailing_blanks(std::string& text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
}

enum class LineOutcome { kDone, kCancel };

// One object serves the whole program. Process resets the state of the line, so Output and the two
// flags describe the latest line until the next call.
class LineRenumberer {
public:
    LineRenumberer(const RenumberSource& source, const RenumberSettings& settings)
        : source_(source), settings_(settings) {}

    // Builds the output of one line; false when the whole job was cancelled.
    LineOutcome Process(const std::string& in, long number, bool last);
    const std::string& Output() const { return out_; }
    bool NextLineUnchanged() const { return nextUnchanged_; }
    bool ForceWritten() const { return forceWritten_; }

private:
    bool Renumbering() const { return settings_.nWords == RenumberSettings::kRenumber; }
    bool IsComment(char c) const { return source_.commentChars.find(c) != std::string::npos; }
    // Adds nothing at the start of a line or after a blank, so existing blanks are not doubled.
    void BlankBefore() {
        if (settings_.blanks == RenumberSettings::kInsertBlanks && started_ && !out_.empty() && out_.back() != ' ')
            out_ += ' ';
    }
    // Writes the new N word in front of the first ordinary character of a line that has no N word
    // of its own.
    void StartLine(long number) {
        if (started_) return;
        started_ = true;
        if (Renumbering()) out_ += "N" + std::to_string(number);
    }
    LineOutcome SubprogramReturn(const std::string& in, std::size_t& i);

    // The source and settings are held by reference and must outlive this object.
    const RenumberSource& source_;
    const RenumberSettings& settings_;
    std::string out_;
    // True once the start of the line is settled: its N word is written or kept, or the line goes
    // without one.
    bool started_ = false;
    bool nextUnchanged_ = false;
    bool forceWritten_ = false;
};

// Replaces the label after P by the new number of the line it names. With start 10 and increment
// 5, a label found on line index 3 becomes P25. `i` stands on the P when called.
LineOutcome LineRenumberer::SubprogramReturn(const std::string& in, std::size_t& i) {
    std::size_t end = 0;
    const long label = number_after(in, i + 1, end);
    out_ += 'P';
    // No number follows: the P is already written, and the caller goes on copying what comes after
    // it.
    if (label < 0) return LineOutcome::kDone;
    const int32_t line = source_.labelLine ? source_.labelLine(static_cast<int32_t>(label)) : -1;
    if (line < 0) {
        // A missing callback counts as a refusal and cancels the job.
        if (!source_.continueWithoutLabel || !source_.continueWithoutLabel()) return LineOutcome::kCancel;
        return LineOutcome::kDone;  // the P word is copied as it stands
    }
    out_ += std::to_string(settings_.start + static_cast<long>(line) * settings_.increment);
    // Left on the last digit, because the caller's loop steps on by one.
    i = end - 1;
    return LineOutcome::kDone;
}

LineOutcome LineRenumberer::Process(const std::string& in, long number, bool last) {
    out_.clear();
    started_ = false;
    nextUnchanged_ = false;
    forceWritten_ = false;
    bool inComment = false;
    // The loop runs one round past the last character, so that stripping also trims lines that
    // hold no comment.
    for (std::size_t i = 0; i <= in.size(); ++i) {
        const bool atEnd = i == in.size();
        const char c = atEnd ? '\0' : in[i];
        const char u = upper(c);
        // From the comment character on, the rest of the line is copied as it stands, its blanks
        // and letters included.
        if (inComment) {
            if (!atEnd) out_ += c;
            continue;
        }
        if (atEnd || IsComment(c)) {
            // When renumbering, a line with nothing but a comment keeps it: "(HEAD)" stays, while
            // "G1 (HEAD)" loses the comment and the blank before it.
            if (settings_.stripComments && (started_ || !Renumbering())) {
                trim_trailing_blanks(out_);
                forceWritten_ = true;
                break;
            }
            if (atEnd) break;
            BlankBefore();
            out_ += c;
            inComment = true;
            continue;
        }
        if (c == ' ') {
            if (settings_.blanks != RenumberSettings::kRemoveBlanks) out_ += c;
            continue;
        }
        // Marks the line as started without writing a number, so a line that opens with one of
        // these characters gets no N word.
        if (c == '$' || c == '%') {
            started_ = true;
            out_ += c;
            continue;
        }
        // An N counts as the block number only before anything else has started the line; a later
        // one is copied like any other letter.
        if (u == 'N' && !started_) {
            std::size_t end = 0;
            const long old = number_after(in, i + 1, end);
            if (settings_.nWords == RenumberSettings::kLeaveN) {
                started_ = true;
                out_ += c;
            } else if (settings_.nWords == RenumberSettings::kRenumber) {
                started_ = true;
                out_ += "N" + std::to_string(number);
                // The old digits are skipped. A bare N is replaced by the new word too.
                if (old >= 0) i = end - 1;
            } else {
                while (end < in.size() && in[end] == ' ') ++end;
                // Steps over the number and the blanks behind it, so "N10 G1" becomes "G1". With
                // no number, the N alone is dropped. The line does not count as started, so an N
                // word that follows directly is removed as well.
                i = (old >= 0 ? end : i + 1) - 1;
            }
            continue;
        }
        // A line that opens with O gets no N word, since it is marked as started before StartLine
        // can run. A lower-case o is written as a capital.
        if (u == 'O') {
            BlankBefore();
            started_ = true;
            out_ += 'O';
            continue;
        }
        // With blanks inserted and number 30, "G1X5" becomes "N30 G1 X5": StartLine writes N30,
        // then each letter puts a blank before itself.
        StartLine(number);
        if (is_letter(c)) BlankBefore();
        // The output built so far is searched, so the M99 has to stand before the P.
        if (u == 'P' && Renumbering() && holds_m99(out_)) {
            if (SubprogramReturn(in, i) == LineOutcome::kCancel) return LineOutcome::kCancel;
            continue;
        }
        if (u == 'M') {
            std::size_t end = 0;
            if (number_after(in, i + 1, end) == 20) nextUnchanged_ = true;
        }
        out_ += c;
    }
    // An empty line never reaches StartLine and is numbered here. The last line is left empty, as
    // it is merely what follows the final line break.
    if (in.empty() && !last && Renumbering()) out_ = "N" + std::to_string(number);
    return LineOutcome::kDone;
}

}  // namespace

RenumberResult renumber_program(const RenumberSource& source, const RenumberSettings& settings) {
    RenumberResult result;
    LineRenumberer renumberer(source, settings);
    bool copyNext = false;
    for (int32_t i = 0; i < source.lineCount; ++i) {
        const std::string in = source.line(i);
        const long number = settings.start + static_cast<long>(i) * settings.increment;
        const bool last = i + 1 == source.lineCount;
        std::string line = in;
        // The line after an M20 is copied unread, yet it still uses up its number.
        if (copyNext) {
            copyNext = false;
        } else {
            if (renumberer.Process(in, number, last) == LineOutcome::kCancel) {
                result.cancelled = true;
                return result;
            }
            copyNext = renumberer.NextLineUnchanged();
            // Output that equals the input does not count as a change, unless stripping forced it.
            if (renumberer.ForceWritten() || renumberer.Output() != in) {
                line = renumberer.Output();
                result.anyLineChanged = true;
            }
        }
        result.text += line;
        // No break follows the last line, which keeps the number of lines the same.
        if (!last) result.text += source.lineEnd;
        const int percent = static_cast<int>(static_cast<double>(i) * 100.0 / source.lineCount + 0.5);
        if (source.progress && source.progress(percent)) {
            result.cancelled = true;
            return result;
        }
    }
    return result;
}

RenumberSettings load_renumber_settings(const platform::ProfileFile& profile) {
    RenumberSettings s;
    // The fallback values match the initial values of RenumberSettings: comments, blanks and N
    // words are left alone.
    s.stripComments = std::clamp(profile.GetInt("Defaults", "RenumStripComments", 0), 0, 1);
    s.increment = std::clamp(profile.GetInt("Defaults", "RenumIncr", 1), 1, 10000);
    s.start = std::clamp(profile.GetInt("Defaults", "RenumStart", 1), 0, 10000);
    s.blanks = std::clamp(profile.GetInt("Defaults", "RenumAddSpaces", 2), 0, 2);
    s.nWords = std::clamp(profile.GetInt("Defaults", "RenumberNCodes", 2), 0, 2);
    return s;
}

void save_renumber_settings(const platform::ProfileFile& profile, const RenumberSettings& s) {
    // Values are written as given; the ranges are applied when they are loaded.
    profile.WriteInt("Defaults", "RenumStripComments", s.stripComments);
    profile.WriteInt("Defaults", "RenumIncr", s.increment);
    profile.WriteInt("Defaults", "RenumStart", s.start);
    profile.WriteInt("Defaults", "RenumAddSpaces", s.blanks);
    profile.WriteInt("Defaults", "RenumberNCodes", s.nWords);
}
