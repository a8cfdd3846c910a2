#pragma once
// The lathe build of the tool selection (196 "Select Tool For Use"): the
// valid tools of the lathe tool library as "(T%02d) name", the description's
// tool words translated through section "Tools", and the chosen tool drawn
// by the server (as in the tool library) at a scale fitting its outline.
// The dialog's frame and what "Select Tool" and "Insert Tool" do are the
// mill's.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "control/lathe/tool_library_client.h"
#include "control/panels/setup_dialogs/sel_tool_dialog_base.h"

struct ControlContext;

namespace lathe {

// Pixels per unit for an outline of (first, second) pairs inside a
// width x height picture: the smaller of the picture's height over the
// outline's height and its width over the outline's width; 1 for a tool
// without an outline (or a flat one).
double lathe_tool_picture_scale(const std::vector<double>& outline, int width, int height);
// The tool's list text: "(T%02d) %s".
std::string lathe_tool_item(int number, const std::string& name);
// The description with the lathe's tool words translated through section
// "Tools", in their fixed order.
std::string translated_lathe_description(const std::string& description);

class CLatheBtnTool : public QWidget {
public:
    explicit CLatheBtnTool(QWidget* parent = nullptr);
    // Shows `tool` (an empty holder shows nothing). Throws ComError, keeping
    // the tool shown before, when the server cannot give the outline.
    void SetTool(CTTool tool);
    double Scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect Area() const;
    CTTool tool_;
    std::vector<double> outline_;
    double scale_ = 1;
};

class CDlgLatheSelTool : public CSelToolDialogBase {
public:
    CDlgLatheSelTool(const CTToolLibrary& library, int currentTool, bool metric, QWidget* parent = nullptr);
    CLatheBtnTool* Picture() const { return picture_; }

protected:
    void ShowChosen(int tool) override;

private:
    const CTToolLibrary& library_;
    bool metric_;
    CLatheBtnTool* picture_ = nullptr;
};

// Puts the lathe's tool selection in the frame's Select Tool command.
void install_lathe_select_tool();

}  // namespace lathe
