#pragma once
// Colours NC program text by address letter. Lines are independent, so the
// editor only asks for the lines it is about to show and for lines after an
// edit up to the end of the window: a half-million-line program opens and
// takes keystrokes without being styled as a whole.

#include <Qsci/qscilexercustom.h>

#include <string_view>
#include <vector>

class NCLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    // Style 0 is the normal text, 1 + i the colour table's entry i (1 the
    // comments), kQuotedStyle quoted text.
    static constexpr int kNormalStyle = 0;
    static constexpr int kQuotedStyle = 26;

    explicit NCLexer(QObject* parent = nullptr);

    const char* language() const override { return "NC"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Takes the colour table and the syntax switch into the styles.
    void ApplyColors();
    void SetNormalColors(const QColor& text, const QColor& paper);
    void SetEditorFont(const QFont& font);

    static int CommentStyle();
};

// The style of every byte of one line (without its break).
void style_nc_line(std::string_view line, char* styles);
