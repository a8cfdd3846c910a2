#pragma once
// The GRAPH screen (screen 6): the tool path drawn by the main window's
// verify view laid over the CRT's data area. The screen edits the drawing
// parameters (AXIS, ROTATION, TILTING, SCALE) on its parameter page,
// configures the view from them through the "EmulVerify" profile sections,
// and starts, holds, stops, erases, pans and zooms the drawing.

#include "control/emulation/core/emul_scrn.h"

namespace emul {

class EmulMainWindow;

class CEmulScrnGraph : public CEmulScrn {
public:
    enum Chapter { CHAPTER_PARAM, CHAPTER_EXEC, CHAPTER_SCALE, CHAPTER_POS, CHAPTER_SOLID };

    explicit CEmulScrnGraph(CEmulDoc& doc);
    // The verify bar goes back to where it was before this screen.
    ~CEmulScrnGraph() override;

    void DrawBody(bool toFirst) override;
    void ShowGraphics() override;
    void FormatKeyInLine() override;
    void DrawSoftKeys() override;
    void Activate() override;
    void Layout() override;
    void ShowPositions() override;
    void OnSoftKey(int index) override;
    void OnPageKey(int keyId) override;
    void OnCursorKey(int keyId) override;
    void OnKeyIn(char c) override;
    void OnInput() override;
    void OnEditKey(int keyId) override;
    virtual void RunVerifySetup();

    // Read: the four fields into the document (SCALE K as K x 84), then the
    // cursor to the next field. Show: the document's values into the fields.
    void ExchangeParameters(bool read);
    void DrawPages();
    void ShowAxisPicture();
    void ExchangeVerifySettings(bool save);
    void SetupAndStart();
    void Start();
    void Hold();
    void Stop();
    void Erase();
    void PanView(int direction);
    void ZoomBy(double factor);

private:
    bool RealRunActive() const;
    void WriteScaleRow();
    void WriteColours();
    void Change(int chapter, int level);
    void Key(int keyId);
    PaneRect ControlRect(PaneControl control) const;

    EmulMainWindow* m_pMain = nullptr;
};

}  // namespace emul
