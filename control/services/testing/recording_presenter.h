#pragma once
// A message presenter for tests: remembers every box and answers from a
// script (the box's default button once the script is used up).

#include <deque>
#include <string>
#include <vector>

#include "control/services/common/message_box.h"

namespace shell::testing {

struct ShownMessage {
    std::string text;
    unsigned type = 0;
    unsigned help_id = 0;
};

class RecordingPresenter : public MessagePresenter {
public:
    RecordingPresenter() { set_message_presenter(this); }
    ~RecordingPresenter() override { set_message_presenter(nullptr); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    int show(const std::string& text, unsigned type, unsigned help_id) override {
        shown.push_back({text, type, help_id});
        if (answers.empty()) return default_button(type);
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& m : shown) out.push_back(m.text);
        return out;
    }

    std::vector<ShownMessage> shown;
    std::deque<int> answers;
};

}  // namespace shell::testing
