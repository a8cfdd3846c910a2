#pragma once
// 315 "ATC Terminal Window": the operator talks to the turret board's own
// text menu. Opening takes the board out of command mode; the board's text
// is read every 10 ms; typed characters go to the board (lower case unless
// Shift); "Done" brings the board back into command mode and refuses to
// close while the board stays in its menus (unless Shift is held).

#include <QPlainTextEdit>
#include <functional>

#include "control/panels/dialogs/dlg_base.h"

class CAtcXT;

class CTerminalEdit : public QPlainTextEdit {
public:
    explicit CTerminalEdit(std::function<bool(uint8_t)> send, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::function<bool(uint8_t)> send_;
};

class CDlgATCTerminal : public CDlgBase {
public:
    static constexpr int kTemplateId = 315;
    static constexpr int kEditId = 1358, kClearId = 1360;
    static constexpr int kReadMs = 10;
    static constexpr int kChunk = 509;
    static constexpr int kChunksPerTick = 16;

    explicit CDlgATCTerminal(CAtcXT* changer, QWidget* parent = nullptr);
    ~CDlgATCTerminal() override;

    // Done / Escape: closes once the board is back in command mode, or
    // with Shift held.
    void reject() override;
    QString Text() const;

protected:
    std::string DialogSection() const override { return "ATC Terminal Window"; }
    std::vector<int> TranslatedControls() const override { return {kClearId, 2}; }
    void timerEvent(QTimerEvent* event) override;

private:
    void ReadBoard();

    CAtcXT* changer_;
    CTerminalEdit* edit_ = nullptr;
    int timer_ = 0;
};
