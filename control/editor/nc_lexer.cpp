/*
 * Splits NC program text into coloured words and hands the editor one style byte for each text
 * byte. When styleText is asked for a range, it goes back to the start of the first line, cuts the
 * text at its line breaks and lets style_nc_line fill a shared style buffer line by line. Colours
 * are held apart from this in the lexer's styles, which ApplyColors fills from the colour table,
 * so a change of colours needs no new split of the text.
 */
#include "control/editor/nc_lexer.h"

#include <Qsci/qsciscintilla.h>
#include <cctype>

#include "control/editor/nc_code_colors.h"
#include "control/editor/qt_code_color.h"

namespace {

bool is_number_char(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-'; }

// Fills styles[from, to) with one style.
void fill(char* styles, std::size_t from, std::size_t to, int style) {
    for (std::size_t i = from; i < to; ++i) styles[i] = static_cast<char>(style);
}

}  // namespace

void style_nc_line(std::string_view line, char* styles) {
    const int comment = NCLexer::CommentStyle();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // At least one byte is taken per round, so the loop ends whatever the character is.
        std::size_t end = i + 1;
        int style = NCLexer::kNormalStyle;
        if (c == ';') {
            end = line.size();
            style = comment;
        } else if (c == '(') {
            // A comment or quoted text that is not closed runs to the end of the line and does not
            // carry over to the next.
            const std::size_t close = line.find(')', i + 1);
            end = close == std::string_view::npos ? line.size() : close + 1;
            style = comment;
        } else if (c == '"') {
            const std::size_t close = line.find('"', i + 1);
            end = close == std::string_view::npos ? line.size() : close + 1;
            style = NCLexer::kQuotedStyle;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            while (end < line.size() && is_number_char(line[end])) ++end;
            // The letter is looked up together with its number: G1X-5.5 gives the two words G1 and
            // X-5.5. A negative index means the table has no colour for the word.
            const int index = word_color_index(line.substr(i, end - i));
            style = index < 0 ? NCLexer::kNormalStyle : 1 + index;
        }
        fill(styles, i, end, style);
        i = end;
    }
}

NCLexer::NCLexer(QObject* parent) : QsciLexerCustom(parent) { ApplyColors(); }

int NCLexer::CommentStyle() { return 1 + kCommentColorIndex; }

QString NCLexer::description(int style) const {
    if (style == kNormalStyle) return "Default";
    if (style == kQuotedStyle) return "Quoted";
    if (style == CommentStyle()) return "Comment";
    if (style > 1 && style < 1 + kOtherColorIndex) return QString("Address %1").arg(code_color_key(style - 1));
    return {};
}

void NCLexer::ApplyColors() {
    const bool syntax = editor_settings().showSyntax != 0;
    // With the syntax switch off, the table's styles and the quoted style take this normal colour,
    // so the text looks plain although its style bytes stay the same.
    const QColor normal = color(kNormalStyle);
    const CodeColorTable& table = nc_code_colors();
    for (int i = 0; i < kOtherColorIndex; ++i)
        setColor(syntax ? to_qcolor(table[static_cast<std::size_t>(i)]) : normal, 1 + i);
    setColor(syntax ? QColor(255, 0, 0) : normal, kQuotedStyle);
}

void NCLexer::SetNormalColors(const QColor& text, const QColor& paper) {
    setDefaultColor(text);
    setDefaultPaper(paper);
    setColor(text, kNormalStyle);
    // Style -1 means every style of the lexer. ApplyColors comes last because it reads the normal
    // colour set just above.
    setPaper(paper, -1);
    ApplyColors();
}

void NCLexer::SetEditorFont(const QFont& font) {
    setDefaultFont(font);
    setFont(font, -1);
}

void NCLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed || end <= start) return;
    // Lines are styled whole, from the start of the first one asked for.
    const long firstLine =
        ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long from = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(firstLine));
    const long length = end - from;
    const auto* text = reinterpret_cast<const char*>(
        ed->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), length));
    if (!text) return;
    // Line breaks are not passed to style_nc_line, so their bytes keep this normal style.
    std::vector<char> styles(static_cast<std::size_t>(length), static_cast<char>(kNormalStyle));
    const std::string_view range(text, static_cast<std::size_t>(length));
    std::size_t lineStart = 0;
    while (lineStart < range.size()) {
        std::size_t lineEnd = range.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = range.size();
        style_nc_line(range.substr(lineStart, lineEnd - lineStart), styles.data() + lineStart);
        // One byte is skipped; after "\r\n" the "\n" then ends an empty line, which styles
        // nothing.
        lineStart = lineEnd + 1;
    }
    startStyling(static_cast<int>(from));
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(length), styles.data());
}
