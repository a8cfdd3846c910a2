#pragma once
// The lathe build of the tool selection (196 "Select Tool For Use"): the
// defined tools of the lathe tool library as "(T%02d) description", the
// description's words translated through section "Tools", and the chosen
// tool's insert outline drawn to fit the picture. "Select Tool" and "Insert
// Tool" do what the mill's do.

#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
struct ControlContext;

namespace lathe {

class CTToolLibrary;

// Pixels per unit for an outline of (first, second) pairs inside a
// width x height picture: the smaller of the picture's height over the
// outline's height and its width over the outline's width; 1 for a tool
// without an outline (or a flat one).
double lathe_tool_picture_scale(const std::vector<double>& outline, int width, int height);
// The tool's list text: "(T%02d) %s".
std::string lathe_tool_item(int number, const std::string& description);
// Each word of the description translated through section "Tools".
std::string translated_lathe_description(const std::string& description);

class CLatheBtnTool : public QWidget {
public:
    explicit CLatheBtnTool(QWidget* parent = nullptr);
    void SetOutline(std::vector<double> outline);
    double Scale() const { return scale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect Area() const;
    std::vector<double> outline_;
    double scale_ = 1;
};

class CDlgLatheSelTool : public QDialog {
public:
    static constexpr int kTemplateId = 196;
    static constexpr int kToolList = 1240, kDescription = 1236, kPicture = 1243, kCurrent = 2222;
    static constexpr int kSelect = 1241, kInsert = 1242;

    CDlgLatheSelTool(const CTToolLibrary& library, int currentTool, bool metric, QWidget* parent = nullptr);
    int chosenTool = 0;
    QComboBox* ToolList() const { return list_; }
    CLatheBtnTool* Picture() const { return picture_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnSelectionChanged();
    const CTToolLibrary& library_;
    bool metric_;
    QComboBox* list_ = nullptr;
    QLabel* description_ = nullptr;
    CLatheBtnTool* picture_ = nullptr;
    bool translated_ = false;
};

// Puts the lathe's tool selection in the frame's Select Tool command.
void install_lathe_select_tool();

}  // namespace lathe
