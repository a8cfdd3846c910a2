#pragma once
// What the tool dialog tests share: a library of a few tools, a message
// presenter that records and answers, and typing into a control by id.

#include <QLineEdit>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "control/services/common/message_box.h"
#include "control/tooling/tool_library.h"
#include "ui/controls/control_id.h"

namespace tool_dialog_test {

class Answers : public shell::MessagePresenter {
public:
    Answers() { shell::set_message_presenter(this); }
    ~Answers() override { shell::set_message_presenter(nullptr); }
    int show(const std::string& text, unsigned type, unsigned) override {
        texts.push_back(text);
        if (!queued.empty()) {
            const int answer = queued.front();
            queued.pop_front();
            return answer;
        }
        return shell::default_button(type);
    }
    bool Saw(const std::string& part) const {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;
    std::deque<int> queued;
};

inline CTool make_tool(int type, double diam, double height, const std::string& matl = "HSS", double extra1 = 0,
                       double extra2 = 0) {
    CTool tool;
    tool.Set(type, matl, "tool", diam, 0, height, 1, 2, extra1, extra2);
    return tool;
}

// 100 slots: the reference tool, an end mill (1), a ball mill (2), both HSS;
// materials HSS and Carbide.
inline CToolLibrary sample_library() {
    CToolLibrary library;
    library.Load("/nonexistent/Tools.INI");
    library.AddMaterial({"HSS", 0, 1.0});
    library.AddMaterial({"Carbide", 1, 2.0});
    CTool reference = library.GetTool(0);
    reference.Matl = "HSS";
    library.SetTool(0, reference);
    library.SetTool(1, make_tool(TOOL_END_MILL, 0.5, 1.0));
    library.SetTool(2, make_tool(TOOL_BALL_MILL, 0.25, 2.0));
    library.UpdateDrawingHeight();
    return library;
}

inline void type_into(QWidget* dialog, int id, const QString& text) {
    auto* edit = ui::find_control_as<QLineEdit>(dialog, id);
    if (edit) edit->setText(text);
}

}  // namespace tool_dialog_test
