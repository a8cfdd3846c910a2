/*
 * Writes a copy of each program that is due, telling the status callback about each one and
 * showing a message box for each failure. The list of due programs is fetched once, before the
 * question, and is not refreshed afterwards. Both public functions register the message texts
 * themselves, so either may be called first.
 */
#include "control/frame/program_autosave.h"

#include <mutex>
#include <vector>

#include "control/frame/app_strings.h"
#include "control/services/common/string_table.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/services/language/translate.h"

namespace {

void register_autosave_strings() {
    static std::once_flag once;
    std::call_once(once, [] {
        shell::add_res_strings({
            {IDS_AUTOSAVING, "Autosaving %s..."},
            {IDS_AUTOSAVE_FAILED,
             "Error creating autosave file: %s. You should save this file often. Make sure your disk is not full "
             "and that you have the correct permissions, or select a new Autosave Directory in the Editor "
             "Preferences dialog."},
            {IDS_AUTOSAVE_NOW, "Save a copy of the changed programs now (AutoSave)?"},
        });
    });
}

std::string with_argument(unsigned id, const std::string& argument) {
    std::string text = shell::load_res_string(id);
    // Only the first "%s" is replaced and the inserted text is not searched again, so a "%s"
    // within a title or path shows as it is. A text without the mark comes back unchanged.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace

bool autosave_programs(NCDocuments& documents, const AutosaveUi& ui) {
    register_autosave_strings();
    const std::vector<CNCDoc*> due = documents.DueForAutosave();
    // Checked before the question, so that the operator is not asked when there is nothing to
    // save.
    if (due.empty()) return true;
    if (ui.confirm && !ui.confirm()) return true;
    bool allWritten = true;
    for (CNCDoc* doc : due) {
        const std::string path = documents.GetAutoSavePath(*doc);
        if (ui.status) ui.status(with_argument(IDS_AUTOSAVING, doc->Title()));
        // A failed copy does not end the loop: the remaining programs still get theirs, and only
        // the result turns false.
        if (doc->Autosave(path)) continue;
        allWritten = false;
        shell::message_box_res_arg(IDS_AUTOSAVE_FAILED, path, shell::MB_OK | shell::MB_ICONWARNING);
    }
    if (ui.status) ui.status(shell::load_res_string(IDS_AUTOSAVE_COMPLETE));
    return allWritten;
}

bool ask_before_autosave() {
    register_autosave_strings();
    return shell::message_box_res(IDS_AUTOSAVE_NOW, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES;
}
