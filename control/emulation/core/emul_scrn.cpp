#include "control/emulation/core/emul_scrn.h"

#include "control/emulation/core/emul_doc.h"

namespace emul {
namespace {

// Shared by every screen object: a forced refresh is repeated once more.
bool& previous_force() {
    static bool force = false;
    return force;
}

}  // namespace

CEmulScrn::CEmulScrn(CEmulDoc& doc) : m_pDoc(doc) {}
CEmulScrn::~CEmulScrn() = default;

void CEmulScrn::FormatKeyInLine() { keyInLine_.clear(); }

void CEmulScrn::Activate() {
    DrawTitle();
    DrawBody(true);
    ShowGraphics();
    FormatInfoLine();
    FormatKeyInLine();
    DrawModeLine();
    DrawSoftKeys();
}

void CEmulScrn::DrawKeyInLine() { keyInLine_ = "> " + m_pDoc.m_strKeyIn + (m_pDoc.m_bShift ? "^_" : "_"); }

bool CEmulScrn::SetCurrentBlock(int line, bool force) {
    if (line == m_pDoc.m_nCurrentBlock && !force && !previous_force()) return false;
    m_pDoc.m_nCurrentBlock = line;
    previous_force() = force;
    return true;
}

void CEmulScrn::OnReset() { m_pDoc.m_strMessage.clear(); }

void CEmulScrn::OnKeyIn(char c) {
    if (IsKeyInOpen()) m_pDoc.m_strKeyIn += c;
}

void CEmulScrn::OnCancel() {
    m_pDoc.m_strMessage.clear();
    if (IsKeyInOpen() && !m_pDoc.m_strKeyIn.empty()) m_pDoc.m_strKeyIn.pop_back();
}

int CEmulScrn::GetMode() const { return m_pDoc.m_nMode; }
int CEmulScrn::GetScreen() const { return m_pDoc.m_nScreen; }
int CEmulScrn::GetChapter() const { return m_pDoc.m_nChapter[m_pDoc.m_nScreen]; }
int CEmulScrn::GetPage() const { return m_pDoc.m_nPage[m_pDoc.m_nScreen * 10 + GetChapter()]; }
int CEmulScrn::GetLastPage() const { return m_pDoc.m_nLastPage[m_pDoc.m_nScreen * 10 + GetChapter()]; }
int CEmulScrn::GetSoftKeyLevel() const { return m_pDoc.m_nSoftKeyLevel; }

bool CEmulScrn::IsKeyInOpen() const {
    return !keyInLine_.empty() && keyInLine_.front() == '>' && keyInLine_.back() == '_';
}

void CEmulScrn::ClearKeyIn() {
    m_pDoc.m_strKeyIn.clear();
    FormatKeyInLine();
}

void CEmulScrn::ShowError(int type) {
    m_pDoc.m_strMessage = type == 1 ? "INVALID INPUT !" : type == 2 ? "DATA NOT FOUND !" : "ERROR !";
}

}  // namespace emul
