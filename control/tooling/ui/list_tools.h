#pragma once
// The owner-drawn list of tool pictures: one entry of fixed height per tool,
// its outline scaled so that the widest and longest tool of the list fit an
// entry, with the caption "Tool %02d" under it. Each entry's text is the
// tool number and its data the slot of the library the list was filled from.

#include <QListWidget>
#include <functional>

#include "control/tooling/tool.h"

class CToolLibrary;

class CListTools : public QListWidget {
    Q_OBJECT
public:
    // Fill modes (bits).
    enum : int { kDefinedOnly = 1, kNoReference = 2 };
    static constexpr int kCaptionHeight = 15;
    static constexpr int kOutlineLift = 13;  // the caption's room under the outline
    static constexpr int kOutlineMargin = 2;
    using Filter = std::function<bool(const CTool& tool, int index)>;

    explicit CListTools(QWidget* parent = nullptr);

    void SetEntryHeight(int height);
    int EntryHeight() const { return entryHeight_; }
    void SetReferenceHeight(double height) { referenceHeight_ = height; }
    double ReferenceHeight() const { return referenceHeight_; }
    double Scale() const { return scale_; }

    // Lists the library's slots as the mode and the filter allow; 1 when
    // every entry was added.
    int FillTools(const CToolLibrary* library, int mode, const Filter& filter = {});
    // Scales the pictures to the widest and longest listed tool.
    void UpdateScale();
    // The library slot of entry `row`, else -1; the entry of a slot, else -1.
    int ToolIndex(int row) const;
    int RowOfTool(int index) const;
    CTool ToolAt(int row) const;
    // The rectangle the outline of an entry rectangle is drawn into.
    static QRect OutlineRect(const QRect& entry);
    QString Caption(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const CToolLibrary* library_ = nullptr;
    int entryHeight_ = 80;
    double scale_ = 0;
    double referenceHeight_ = 0;
};
