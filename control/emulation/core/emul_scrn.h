#pragma once
// The base of the emulated control's CRT screens. Exactly one screen object
// exists at a time; everything that must outlive it lives in the document.
// The 32 virtual operations keep their slot order, which the screens of
// both editions override. The base keeps the key-in line's text itself, so
// that the key rules hold without a window; the screen pane draws it.

#include <string>

struct ControlContext;

namespace emul {

class CEmulDoc;

class CEmulScrn {
public:
    explicit CEmulScrn(CEmulDoc& doc);
    virtual ~CEmulScrn();

    virtual void DrawTitle() {}
    virtual void DrawBody(bool /*toFirst*/) {}
    virtual void ShowGraphics() {}
    virtual void FormatInfoLine() {}
    // Formats the key-in line without the prompt: the line is closed.
    virtual void FormatKeyInLine();
    virtual void DrawModeLine() {}
    virtual void DrawSoftKeys() {}
    virtual void Activate();
    // "> " + buffer + "_" ("^_" while SHIFT is on): the line is open.
    virtual void DrawKeyInLine();
    virtual bool SetCurrentBlock(int line, bool force);
    virtual bool ShowBlocks(int /*first*/, int /*current*/) { return true; }
    virtual void DropExecutedBlocks(int /*count*/) {}
    virtual void DrawModalCodes() {}
    virtual void Layout() {}
    virtual void ShowPositions() {}
    virtual void Update(ControlContext* /*ctx*/) {}
    virtual void OnReset();
    virtual void OnSoftKey(int /*index*/) {}
    virtual void OnPageKey(int /*keyId*/) {}
    virtual void OnCursorKey(int /*keyId*/) {}
    virtual void OnKeyIn(char c);
    virtual void OnCancel();
    virtual void OnInput() {}
    virtual void OnEditKey(int /*keyId*/) {}
    virtual void OnNumberSearch() {}
    virtual int GetMode() const;
    virtual int GetScreen() const;
    virtual int GetChapter() const;
    virtual int GetPage() const;
    virtual int GetLastPage() const;
    virtual int GetSoftKeyLevel() const;

    // The key-in line shows the prompt.
    bool IsKeyInOpen() const;
    const std::string& KeyInLine() const { return keyInLine_; }
    void ClearKeyIn();
    void ShowError(int type);

protected:
    CEmulDoc& m_pDoc;

private:
    std::string keyInLine_;
};

}  // namespace emul
