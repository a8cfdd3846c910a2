/*
 * Builds the table of editor commands for the main program, each with its number, its action and
 * optional tests for enabled and checked. Most entries come from doc_command, which looks up the
 * active document anew whenever a command is run or tested, so the table can be built once and
 * outlive the documents. The same lookup feeds the indicator texts. install_nc_documents supplies
 * the environment and the window area that the documents work with.
 */
#include "control/editor/nc_commands.h"

#include <QApplication>
#include <cstdio>

#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/control_status.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/editor/nc_file_names.h"
#include "control/editor/nc_find.h"
#include "control/editor/nc_print.h"
#include "control/editor/nc_view.h"

namespace {

// The framework's edit commands and the editor control's own.
constexpr std::pair<unsigned, int> kEditCommands[] = {
    {57632, kCmdClear}, {57633, kCmdClearAll},  {57634, kCmdCopy}, {57635, kCmdCut},
    {57637, kCmdPaste}, {57642, kCmdSelectAll}, {57643, kCmdUndo}, {57644, kCmdRedo},
};

CNCDoc* active() { return NCDocuments::Instance().ActiveDocument(); }

// A command of the active document, enabled while there is one and `when` holds.
NCCommand doc_command(unsigned id, std::function<void(CNCDoc&)> run, std::function<bool(CNCDoc&)> when = {}) {
    // The document is looked up again on running, since it may have gone after the enabled test;
    // the command then does nothing. An empty `when` asks for no more than an active document.
    return {id,
            [run] {
                if (CNCDoc* doc = active()) run(*doc);
            },
            [when] {
                CNCDoc* doc = active();
                return doc && (!when || when(*doc));
            },
            {}};
}

bool editable(CNCDoc& doc) { return !doc.View()->IsReadOnly(); }

// Find, Repeat, Replace, Print and Print Setup: windows of their own.
std::vector<NCCommand> nc_find_print_commands() {
    // Returns a test that holds its own copy of the control's command number, as it is called long
    // after this function has returned.
    auto can = [](int control) { return [control](CNCDoc& doc) { return doc.View()->CanDo(control); }; };
    return {
        doc_command(
            57636, [](CNCDoc& doc) { find_command(*doc.View(), false); }, can(kCmdFind)),
        doc_command(
            57640, [](CNCDoc& doc) { repeat_find_command(*doc.View()); }, can(kCmdRepeat)),
        doc_command(
            57641, [](CNCDoc& doc) { find_command(*doc.View(), true); }, can(kCmdReplace)),
        doc_command(57607, [](CNCDoc& doc) { print_command(*doc.View()); }),
        {57606, [] { print_setup_command(QApplication::activeWindow()); }, {}, {}},
    };
}

bool idle() {
    // Without a control context nothing can be running, so that counts as idle.
    ControlContext* ctx = nc_context();
    return !ctx || !ctl_live_status(ctx).HasRunFlags(RUN_RUNNING);
}

}  // namespace

std::vector<NCCommand> nc_document_commands() {
    std::vector<NCCommand> commands{
        {57600, [] { NCDocuments::Instance().NewDocument(); }, {}, {}},
        {57601,
         [] {
             FilePrompt prompt;
             prompt.title = "Open";
             const std::string path = prompt_program_file_name(prompt);
             // An empty path means the prompt was cancelled.
             if (!path.empty()) NCDocuments::Instance().OpenDocumentFile(path);
         },
         {},
         {}},
        doc_command(57602,
                    [](CNCDoc& doc) {
                        // The frame passes itself as the document's parent when it creates it, so
                        // the parent leads back to the window to close.
                        auto* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(doc.parent());
                        if (frame && doc.CanCloseFrame()) NCDocuments::CloseFrame(frame);
                    }),
        doc_command(57603, [](CNCDoc& doc) { doc.Save(); }),
        doc_command(57604, [](CNCDoc& doc) { doc.SaveAs(); }),
        doc_command(
            32780, [](CNCDoc& doc) { doc.RenumberCommand(); }, editable),
        doc_command(
            32783, [](CNCDoc& doc) { doc.RuntimeCommand(); }, [](CNCDoc&) { return idle(); }),
        doc_command(32793, [](CNCDoc& doc) { doc.SelectFontCommand(); }),
        doc_command(
            32830, [](CNCDoc& doc) { doc.View()->DeleteCaretLine(); }, editable),
        doc_command(32832, [](CNCDoc& doc) { doc.GotoLineCommand(); }),
        doc_command(
            32858, [](CNCDoc& doc) { doc.QuickRun(false); }, [](CNCDoc&) { return idle(); }),
        doc_command(
            32859, [](CNCDoc& doc) { doc.QuickRun(true); }, [](CNCDoc&) { return idle(); }),
        doc_command(
            CNCLEditView::kEvaluateCommand, [](CNCDoc& doc) { doc.View()->EvaluateSelection(); },
            [](CNCDoc& doc) { return doc.View()->CanEvaluate(); }),
    };
    // Built apart from the list because doc_command leaves the checked test empty, and the lock is
    // the entry that needs one.
    NCCommand lock = doc_command(
        32781, [](CNCDoc& doc) { doc.ToggleLock(); }, [](CNCDoc& doc) { return doc.CanToggleLock(); });
    // The first test keeps the view from being reached when no document is active.
    lock.checked = [] { return active() && active()->View()->IsReadOnly(); };
    commands.push_back(lock);
    for (NCCommand& c : nc_find_print_commands()) commands.push_back(std::move(c));
    // Init-captures: clang before 16 cannot capture a structured binding.
    for (const auto& [id, control] : kEditCommands)
        commands.push_back(doc_command(
            id, [action = control](CNCDoc& doc) { doc.View()->Do(action); },
            [action = control](CNCDoc& doc) { return doc.View()->CanDo(action); }));
    return commands;
}

// An unknown number, a missing document and a state that is off all give an empty text.
std::string nc_indicator_text(unsigned id) {
    CNCDoc* doc = active();
    if (!doc) return {};
    switch (id) {
    case 32988: return doc->CaretIndicator();
    case 32989: return doc->ShowsLock() ? "LOCK" : "";
    case 32992: return doc->ShowsMod() ? "MOD" : "";
    case 32993: {
        // Large enough for the longest 64-bit number: 1 blank, 20 characters, 6 for " Pages" and
        // the NUL make 28.
        char text[32];
        std::snprintf(text, sizeof text, " %ld Pages", static_cast<long>(doc->View()->PageCount()));
        return text;
    }
    default: return {};
    }
}

void install_nc_documents(QMdiArea* area, const NCDocEnvironment& environment) {
    // Overwrites the shared environment, from which the file dialog takes its default extension
    // and its optional prompt.
    nc_doc_environment() = environment;
    NCDocuments::Instance().SetMdiArea(area);
}
