/*
 * Cuts script text into tokens in one pass from left to right. step() looks at the next character
 * and hands over to the reader for that kind of token, which moves at_ past it and appends to
 * tokens_, while line_ follows the line ends and stamps the tokens. The first thing that fits no
 * token ends the pass with a ScriptFailure. Keywords are not told apart here: they leave as Name
 * tokens for the parser to sort out.
 */
#include "MivoCfg/script/script_lexer.h"

#include <cstdint>
#include <cstdlib>

#include "MivoCfg/script/script_error.h"

namespace mivocfg::script {
namespace {

using platform::com::Variant;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The carriage return counts as a blank, so lines ending in CR LF work like those ending in LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool equals_rem(std::string_view word) {
    return word.size() == 3 && (word[0] | 0x20) == 'r' && (word[1] | 0x20) == 'e' && (word[2] | 0x20) == 'm';
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::vector<Token> run() {
        while (at_ < text_.size()) step();
        // Closes the last statement even when the text has no final line end. The EndOfText after
        // it is the token the parser's peek() comes to rest on.
        end_statement("\n");
        tokens_.push_back({Token::Kind::EndOfText, {}, {}, line_});
        return std::move(tokens_);
    }

private:
    // Past the end this gives a zero character, which matches none of the character tests, so
    // looking ahead needs no bounds check.
    char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    [[noreturn]] void fail(const char* description) const { throw ScriptFailure(description, line_); }

    void step() {
        const char c = peek();
        if (is_blank(c)) {
            ++at_;
        } else if (c == '\n') {
            // Pushed before line_ goes up, so the token carries the line it ends.
            end_statement("\n");
            ++at_;
            ++line_;
        } else if (c == ':') {
            end_statement(":");
            ++at_;
        } else if (c == '\'') {
            skip_to_line_end();
        } else if (c == '_' && continues_line()) {
            // The statement goes on in the next line.
        } else if (c == '"') {
            read_string();
        } else if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
            read_number();
        } else if (c == '&' && (peek(1) == 'h' || peek(1) == 'H')) {
            // An & directly before h begins a number, so joining with a variable named hits needs
            // a blank: &hits fails as a hexadecimal number without digits.
            read_hex();
        } else if (is_letter(c)) {
            read_name();
        } else {
            read_symbol();
        }
    }

    // `how` is ":" or a line end: a one-line If takes in statements after
    // ":" but ends at the line end.
    void end_statement(const char* how) { tokens_.push_back({Token::Kind::EndOfStatement, how, {}, line_}); }

    bool at_statement_start() const { return tokens_.empty() || tokens_.back().kind == Token::Kind::EndOfStatement; }

    void skip_to_line_end() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }

    // "_" after a blank with nothing but blanks up to the line end.
    bool continues_line() {
        // The test for 0 keeps the look back inside the text. On false nothing has moved, and
        // read_symbol() then rejects the underscore.
        if (at_ == 0 || !is_blank(text_[at_ - 1])) return false;
        std::size_t look = at_ + 1;
        while (look < text_.size() && is_blank(text_[look])) ++look;
        if (look < text_.size() && text_[look] != '\n') return false;
        if (look < text_.size()) {
            // Skips the line end without an EndOfStatement token but still counts the line, so
            // later tokens carry the right one.
            at_ = look + 1;
            ++line_;
        } else {
            at_ = look;  // at the end of the text there is no next line
        }
        return true;
    }

    void read_string() {
        std::string value;
        ++at_;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') fail("Unterminated string constant");
            if (text_[at_] == '"') {
                // Of a doubled quote the first is skipped and the second stored: "a""b" gives a"b,
                // and "" alone gives an empty text.
                if (peek(1) != '"') break;
                ++at_;
            }
            value += text_[at_++];
        }
        ++at_;
        tokens_.push_back({Token::Kind::String, std::move(value), {}, line_});
    }

    void read_number() {
        const std::size_t start = at_;
        bool real = false;
        while (is_digit(peek())) ++at_;
        if (peek() == '.') {
            real = true;
            ++at_;
            while (is_digit(peek())) ++at_;
        }
        // The e is taken only when a digit follows, with or without a sign: 1e+5 is one number,
        // while 1e leaves the e to be read as a name.
        if ((peek() == 'e' || peek() == 'E') &&
            (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))))) {
            real = true;
            at_ += 2;
            while (is_digit(peek())) ++at_;
        }
        const std::string digits(text_.substr(start, at_ - start));
        Variant value;
        // Whole numbers up to 2147483647 become 32-bit integers; 2147483648, like a number with a
        // point or an exponent, becomes a double.
        if (!real && digits.size() <= 10 && std::strtoull(digits.c_str(), nullptr, 10) <= 2147483647ULL) {
            value = Variant(static_cast<std::int32_t>(std::strtol(digits.c_str(), nullptr, 10)));
        } else {
            value = Variant(std::strtod(digits.c_str(), nullptr));
        }
        tokens_.push_back({Token::Kind::Number, digits, value, line_});
    }

    // &H digits: up to four digits make a 16-bit pattern (&HFFFF is -1), up to
    // eight a 32-bit one.
    void read_hex() {
        at_ += 2;
        const std::size_t start = at_;
        while (is_hex_digit(peek())) ++at_;
        const std::size_t count = at_ - start;
        if (count == 0 || count > 8) fail(kSyntaxError);
        if (peek() == '&') ++at_;  // the Long marker
        const auto bits =
            static_cast<std::uint32_t>(std::strtoul(std::string(text_.substr(start, count)).c_str(), nullptr, 16));
        // &HFFFF is 65535, which as a signed 16-bit value is -1; &H10000 lies above that range and
        // stays 65536.
        const std::int32_t value = bits <= 0xFFFF ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                                  : static_cast<std::int32_t>(bits);
        tokens_.push_back(
            {Token::Kind::Number, std::string(text_.substr(start - 2, at_ - start + 2)), Variant(value), line_});
    }

    void read_name() {
        const std::size_t start = at_;
        while (is_letter(peek()) || is_digit(peek()) || peek() == '_') ++at_;
        const std::string_view word = text_.substr(start, at_ - start);
        // Rem is a remark only as a whole word at the start of a statement, so obj.Rem remains a
        // member name. The line end is left for step(), which ends the statement.
        if (equals_rem(word) && at_statement_start() && (at_ >= text_.size() || is_blank(peek()) || peek() == '\n')) {
            skip_to_line_end();
            return;
        }
        tokens_.push_back({Token::Kind::Name, std::string(word), {}, line_});
    }

    void read_symbol() {
        static constexpr std::string_view kPairs[] = {"<=", ">=", "<>"};
        // Pairs go first; otherwise <= would come out as two tokens.
        for (const std::string_view pair : kPairs) {
            if (text_.substr(at_, 2) == pair) {
                tokens_.push_back({Token::Kind::Symbol, std::string(pair), {}, line_});
                at_ += 2;
                return;
            }
        }
        static constexpr std::string_view kSingles = "=<>+-*/\\(),.&";
        if (kSingles.find(peek()) == std::string_view::npos) fail("Invalid character");
        tokens_.push_back({Token::Kind::Symbol, std::string(1, peek()), {}, line_});
        ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    long line_ = 0;
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text) { return Lexer(text).run(); }

}  // namespace mivocfg::script
