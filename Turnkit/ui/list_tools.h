#pragma once
// CListTools: the set-up dialog's list of tool pictures, one entry 60
// pixels high per tool, captioned "Tool %02d" ("*" before the foreign tool),
// all drawn at one scale so that the tools compare in size.

#include <QListWidget>
#include <memory>
#include <vector>

#include "Turnkit/interfaces.h"

namespace turnkit_ui {

class CListTools : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 60;

    explicit CListTools(QWidget* parent = nullptr);

    void Clear();
    // An entry of tool `number` (negative for the foreign tool).
    void AddTool(int number, std::shared_ptr<turnkit::ITTool> tool);
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    int NumberAt(int index) const;
    std::shared_ptr<turnkit::ITTool> ToolAt(int index) const;
    // The entry of `number`, or -1.
    int IndexOfNumber(int number) const;

    // The pixels per inch of every picture: the largest outline fits the
    // top entry less the caption and a margin. Repaints when it changed.
    void ComputeScale();
    double Scale() const { return scale_; }

    // The caption of an entry's number.
    static QString Caption(int number);
    void PaintEntry(QPainter& painter, int index, const QRect& rect, bool selected, bool focused) const;

protected:
    // The pictures follow the list's width.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        int number;
        std::shared_ptr<turnkit::ITTool> tool;
    };
    std::vector<Entry> entries_;
    double scale_ = 1.0;
};

// Draws `tool` through the server into `rect` of `painter` at `scale`.
void draw_server_tool(QPainter& painter, turnkit::ITTool& tool, const QRect& rect, double scale);

}  // namespace turnkit_ui
