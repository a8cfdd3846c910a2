#pragma once
// CBtnToolPreview: the picture of the chosen tool type beside the fields, in
// a sunken frame. The picture is a sample tool of that type drawn by the
// server, so that it always matches the list.

#include <QPushButton>
#include <memory>

#include "Turnkit/interfaces.h"

namespace turnkit_ui {

class CBtnToolPreview : public QPushButton {
    Q_OBJECT
public:
    explicit CBtnToolPreview(QWidget* parent = nullptr);
    // Shows the picture of type index `type` (bitmap 135 is the undefined one).
    void ShowType(int type);
    int ShownType() const { return type_; }
    static int BitmapOf(int type);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int type_ = 0;
    std::shared_ptr<turnkit::ITTool> sample_;
};

}  // namespace turnkit_ui
