#pragma once
// Dialogs in which the operator jogs the machine before going on: six (with
// a fourth axis eight) jog arrows and three speed buttons, all continuous -
// an axis moves while its key or button is held. Derived dialogs filter
// each jog. The resume dialog asks for the axes to be brought back to where
// the program paused.

#include <QBasicTimer>
#include <array>
#include <functional>
#include <vector>

#include "control/panels/dialogs/dlg_base.h"
#include "control/panels/jog_panel/jog_motion.h"

class CDlgJog;
class CJogBtn;
class CODCheckBox;
class JogKeyHook;
class QLabel;
class QGridLayout;

enum JogModalControl : int {
    IDC_MODAL_X_PLUS = 1314,
    IDC_MODAL_X_MINUS = 1313,
    IDC_MODAL_Y_PLUS = 1315,
    IDC_MODAL_Y_MINUS = 1316,
    IDC_MODAL_Z_PLUS = 1317,
    IDC_MODAL_Z_MINUS = 1318,
    IDC_MODAL_A_PLUS = 1320,
    IDC_MODAL_A_MINUS = 1319,
    IDC_MODAL_HEADING = 1321,
};

class CDlgJogModalBase : public CDlgBase {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;

    // `panel` gives the speeds and takes back the speed chosen here (may be null).
    CDlgJogModalBase(int templateId, QWidget* parent, ControlContext* ctx, CDlgJog* panel);
    ~CDlgJogModalBase() override;

    // 1 when the back-end refused the jog.
    virtual int StartJog(int position);
    // The axes of a jog that may go; `continuous` may be set to 0 for a step.
    virtual uint8_t FilterJog(uint8_t axes, int& continuous, int position);
    void SelectSpeed(int index);
    void OnJogPoll();
    void OnJogKey(int position, int state);

    int SpeedIndex() const { return speedIndex_; }
    bool Moving() const { return motion_.moving; }
    CJogBtn* Arrow(int id) const;
    // The open modal jog dialog (one at a time), or null.
    static CDlgJogModalBase* Current();

public slots:
    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    bool OnControlCommand(int id, unsigned notification) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Every timer tick, before the poll is posted.
    virtual void OnTick() {}

    ControlContext* Ctx() const { return ctx_; }
    QGridLayout* Layout() const { return layout_; }
    const std::vector<CJogBtn*>& Arrows() const { return arrows_; }

private:
    void AddArrow(int id, int position, int row, int column);
    void RestoreJogSettings();
    void Finish();

    ControlContext* ctx_;
    CDlgJog* panel_;
    QGridLayout* layout_;
    std::vector<CJogBtn*> arrows_;
    std::array<double, 3> speeds_{2, 30, 100};
    int speedIndex_ = -1;
    QBasicTimer timer_;
    JogMotion motion_;
    double savedFeed_ = 0;
    uint8_t savedContinuous_ = 0;
    double savedStep_ = 0;
    bool started_ = false;
    bool finished_ = false;
    std::unique_ptr<JogKeyHook> hook_;
};

class CDlgJogModal : public CDlgJogModalBase {
    Q_OBJECT
public:
    static constexpr int kCheckTicks = 5;  // every 500 ms

    CDlgJogModal(QWidget* parent, ControlContext* ctx, CDlgJog* panel);

    std::array<double, 4> resume{};  // machine positions, set before the dialog is shown
    // Bit i: axis i must still move positive; bit 8 + i: negative.
    uint16_t OutOfPosition() const { return outMask_; }
    void CheckPosition();
    uint8_t FilterJog(uint8_t axes, int& continuous, int position) override;
    bool BlinkPhase() const;

public slots:
    // Continue is taken only with every axis in position.
    void accept() override;

protected:
    void OnInitDialog() override;
    void OnTick() override;

private:
    void Blink();

    uint16_t outMask_ = 0;
    int ticks_ = 0;
    QLabel* heading_ = nullptr;
};

// Runs the resume dialog over `parent`: 1 when the operator continued (the
// axes are back), 0 on Cancel. `runModal` stands in for exec (tests).
int run_resume_dialog(ControlContext* ctx, const std::array<double, 4>& resume, CDlgJog* panel, QWidget* parent,
                      const std::function<int(CDlgJogModal&)>& runModal = {});
