// The PROGRAM screen's programs: O SRH, the word search, READ, PUNCH and
// DELETE of named programs, and the program directory.
#include <array>
#include <cstdio>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_prog_pages.h"
#include "control/emulation/core/emul_program_copy.h"
#include "control/emulation/core/emul_word_editor.h"
#include "control/emulation/ui/emul_scrn_prog.h"

namespace emul {
namespace {

constexpr int kInvalidInput = 1, kDataNotFound = 2;

// Pads to at least four digits: 7 gives O0007 and 12345 gives O12345. Sixteen bytes hold any
// 32-bit int.
std::string program_name(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "O%04d", number);
    return text;
}

}  // namespace

// Works only in MEM and EDIT while nothing runs. With nothing typed it steps to the next program;
// otherwise it opens the typed number, which stays in the key-in line when the search fails.
void CEmulScrnProg::SearchProgram() {
    if (Running() || (GetMode() != MODE_MEM && GetMode() != MODE_EDIT)) return;
    if (m_pDoc.m_strKeyIn.empty()) {
        m_pDoc.OpenNextProgram();
        ShowProgramPage();
        return;
    }
    const int number = ParseProgramNumber();
    if (number == 0) return ShowError(kInvalidInput);
    if (!m_pDoc.OpenProgram(number)) return ShowError(kDataNotFound);
    ClearKeyIn();
    ShowProgramPage();
}

void CEmulScrnProg::SearchWord(bool forward) {
    EmulWordEditor* editor = Editor();
    if (!OnEditingPage() || !editor || m_pDoc.m_strKeyIn.empty()) return;
    std::vector<std::string> typed{m_pDoc.m_strKeyIn};
    // The typed word is split the way edited text is before it is stored, so both have the same
    // form when compared. A blank in the result means several words, which are refused.
    m_pDoc.SplitBlocks(typed);
    const std::string word = typed.empty() ? std::string() : typed.front();
    if (word.find(' ') != std::string::npos) return ShowError(kInvalidInput);
    if (!editor->FindText(word, forward)) return ShowError(kDataNotFound);
    ClearKeyIn();
}

// Copies a chosen file in under the typed number, over the file that already has this number if
// there is one, otherwise to a new path. Cancelling the choice leaves the program and the typed
// number as they were.
void CEmulScrnProg::ReadProgram() {
    const int number = ParseProgramNumber();
    if (number == 0) return ShowError(kInvalidInput);
    std::string chosen;
    if (!m_pDoc.Host().ChooseProgramFile(true, program_name(number), chosen)) return;
    const std::string existing = m_pDoc.FindProgramFile(number);
    const std::string target = existing.empty() ? m_pDoc.GetProgramPath(number) : existing;
    // A failed copy is told: the operator must not believe it was read in.
    if (!copy_program_file(chosen, target)) return ShowError(kInvalidInput);
    // The open program must be loaded again after its file is replaced; otherwise the old text
    // would stay in the editor and the next edit would save it over the new file.
    if (number == m_pDoc.m_nProgram) m_pDoc.OpenProgram(number);
    ShowProgramPage();
    m_pDoc.m_strMessage.clear();
    ClearKeyIn();
}

// The reverse of ReadProgram: the source must exist before the operator is asked for a
// destination.
void CEmulScrnProg::PunchProgram() {
    const int number = ParseProgramNumber();
    if (number == 0) return ShowError(kInvalidInput);
    const std::string source = m_pDoc.FindProgramFile(number);
    if (source.empty()) return ShowError(kDataNotFound);
    std::string chosen;
    if (!m_pDoc.Host().ChooseProgramFile(false, program_name(number), chosen)) return;
    if (!copy_program_file(source, punch_destination(chosen))) return ShowError(kInvalidInput);
    m_pDoc.m_strMessage.clear();
    ClearKeyIn();
}

void CEmulScrnProg::DeleteNamedProgram() {
    const int number = ParseProgramNumber();
    if (number == 0) return ShowError(kInvalidInput);
    // Looks for the file first so that an unknown number is reported, whereas the DELETE key in
    // DeleteWord passes the number on without this check.
    if (m_pDoc.FindProgramFile(number).empty()) return ShowError(kDataNotFound);
    m_pDoc.DeleteProgram(number);
    ShowProgramPage();
    ClearKeyIn();
}

// A delta of 0 returns to page 1, and 1 or -1 turns a page. When directory_page rejects the new
// page, the page number and the grid stay as they are, so paging stops at the ends.
void CEmulScrnProg::ShowDirectoryPage(int delta) {
    std::vector<unsigned> programs;
    const int count = m_pDoc.ListPrograms(programs);
    if (delta == 0) m_nDirPage = 1;
    const int page = m_nDirPage + delta;
    std::array<std::string, kDirRows> names;
    if (!directory_page(programs, page, names)) return;
    // The page is remembered even without a grid to draw it in.
    m_nDirPage = page;
    if (!m_pDataGrid) return;
    for (int r = 0; r < kDirRows; ++r) m_pDataGrid->SetText(3 + r, 0, names[r]);
    m_pDataGrid->SetText(1, 1, std::to_string(count));
    m_pDataGrid->SetText(1, 2, "1");
}

}  // namespace emul
