#pragma once
// The frame of the tool selection (196 "Select Tool For Use") that both
// editions share: the tool list, the picture beside the chosen tool's
// description, the current tool, the Select/Insert group, Cancel and Help,
// their control ids and the translation through section "DlgSelTool". An
// edition fills the list from its own tool library and shows the chosen
// tool in its own picture.

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;

class CSelToolDialogBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 196;
    static constexpr int kToolList = 1240, kDescription = 1236, kPicture = 1243, kCurrent = 2222;
    static constexpr int kSelect = 1241, kInsert = 1242;
    static constexpr int kGroup = 1717, kToolLabel = 1718, kExplanation = 1719, kCurrentLabel = 1720;
    static constexpr int kHelpIndex = 7;

    int chosenTool = 0;
    QComboBox* ToolList() const { return list_; }

protected:
    CSelToolDialogBase(int currentTool, QWidget* parent);
    // The picture is the edition's: placed beside the description, with its id.
    void SetPicture(QWidget* picture);
    // One list entry; the current tool's entry is selected.
    void AddTool(int number, const QString& text, bool current);
    void SetCurrentText(const QString& text);
    void SetDescription(const QString& text);
    // Runs the selection handler once and from now on on every change.
    void StartSelection();
    // The chosen tool (chosenTool already set) into the picture and the
    // description; -1 when the list is empty.
    virtual void ShowChosen(int tool) = 0;
    void showEvent(QShowEvent* event) override;

private:
    void OnSelectionChanged();
    QComboBox* list_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* current_ = nullptr;
    QHBoxLayout* pictureRow_ = nullptr;
    bool translated_ = false;
};

// A tool list entry: "(T%02d) %s".
QString sel_tool_item(int number, const std::string& name);
// The text with each word replaced by its translation from section "Tools",
// the longer words before the shorter ones they contain.
std::string translate_tool_words(std::string text, std::vector<std::string> words);
// The words both editions translate.
const std::vector<std::string>& common_tool_words();
