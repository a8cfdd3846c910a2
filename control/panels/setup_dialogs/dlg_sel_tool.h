#pragma once
// Choosing the tool: the defined tools of the mill tool library with a
// picture and a description of the chosen one. "Select Tool" declares it the
// tool in the spindle, "Insert Tool" changes to it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "control/panels/setup_dialogs/sel_tool_dialog_base.h"
#include "control/tooling/tool.h"

class CToolLibrary;
struct ControlContext;

// The tool picture: every tool hangs from the same reference, its length
// plus the library's drawing allowance.
class CBtnTool : public QWidget {
    Q_OBJECT
public:
    explicit CBtnTool(QWidget* parent = nullptr);
    void SetAllowance(double allowance) { allowance_ = allowance; }
    void SetTool(const std::optional<CTool>& tool);
    double Scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double allowance_ = 0;
    std::optional<CTool> tool_;
    double scale_ = 0;
};

// Pixels per internal unit inside a width x height picture: the smaller of
// the width over the tool's width (a tapered mill's outer diameter) and the
// height over its length plus the allowance.
double tool_picture_scale(const CTool& tool, double allowance, int width, int height);
// The tool's description with its words translated through section "Tools".
std::string translated_tool_description(const CTool& tool, bool metric);

class CDlgSelTool : public CSelToolDialogBase {
    Q_OBJECT
public:
    CDlgSelTool(const CToolLibrary& library, int currentTool, bool metric, QWidget* parent = nullptr);

protected:
    void ShowChosen(int tool) override;

private:
    const CToolLibrary& library_;
    bool metric_;
    CBtnTool* picture_ = nullptr;
};

// What the Select Tool command needs beyond the context.
struct SelectToolHost {
    std::shared_ptr<CToolLibrary> library;
    std::function<void()> resetToolTable;  // the 3D machine's, when its window exists
};

// The Select Tool command: Select declares the tool (or, with an automatic
// changer, offers its station configuration); Insert runs "M06 T<n>".
int select_tool_command(QWidget* parent, ControlContext* ctx, const SelectToolHost& host);
// What the command does with the dialog's result.
void use_selected_tool(ControlContext* ctx, int result, int tool, const SelectToolHost& host);
