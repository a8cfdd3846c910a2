#pragma once
// A column of rows drawn by the owner: each row is a whole number of height
// units, rows are 2 pixels apart and may be framed in 3D. Derived views draw
// the rows; the base fills them with the background colour.

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

enum ListViewFlags : unsigned {
    LV_DELETE_ON_DESTROY = 0x1,
    LV_FRAME_ROWS = 0x2,
    LV_NO_ERASE = 0x4,
};

class CWndListView : public QWidget {
    Q_OBJECT
public:
    CWndListView(int rowCount, unsigned flags, QWidget* parent = nullptr);

    // Creates the window as a visible child of `parent` with a title.
    bool Create(const std::string& title, const QRect& rect, QWidget* parent);
    void SetRowUnits(const std::vector<std::uint8_t>& units);
    QRect GetRowRect(int row) const;

    int RowCount() const { return rowCount_; }
    int TotalUnits() const { return totalUnits_; }
    // Computed from the current height, so it is right before the first resize event.
    int UnitHeight() const;
    bool FramedRows() const { return framed_; }
    // The height snapped down to whole units plus the gaps between rows.
    int SnappedHeight(int height) const;

protected:
    virtual void PaintStart(QPainter& p) {}
    virtual void DrawRow(QPainter& p, const QRect& rect, int row);
    virtual void PaintEnd(QPainter& p) {}

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    int RowUnits(int row) const;
    int Gaps() const { return 2 * rowCount_ - 2; }

private:
    int rowCount_;
    int totalUnits_;
    bool framed_;
    bool erase_;
    std::vector<std::uint8_t> units_;
};
