#pragma once
// The MESSAGE screen (screen 5): the document's current alarms, operator
// messages and alarm history, ten rows each. It changes a list only by
// CLEAR, which empties the history.

#include <string>
#include <vector>

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class CEmulScrnMsg : public CEmulScrn {
public:
    enum Chapter { CHAPTER_ALARM = 0, CHAPTER_MESSAGE = 1, CHAPTER_HISTORY = 2 };
    static constexpr int kRowsShown = 10;

    // Opens on the alarms when there are any, else on the messages when
    // there are any, else where it was left.
    explicit CEmulScrnMsg(CEmulDoc& doc);

    void DrawSoftKeys() override;
    void Activate() override;
    void Layout() override;
    void OnSoftKey(int index) override;
    virtual void DrawMessages();

private:
    const std::vector<std::string>& List(int chapter) const;
    void Change(int chapter, int level);
};

}  // namespace emul
