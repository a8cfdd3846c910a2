#pragma once
// The autosave of the open programs: a copy of each program changed since
// its last save or autosave, written to its autosave path. The status bar
// says what is being saved and when the autosave is complete; a copy that
// cannot be written is reported with its path, never passed over.

#include <functional>
#include <string>

class NCDocuments;

enum AutosaveStringId : unsigned {
    IDS_AUTOSAVING = 2261,       // "Autosaving %s..."
    IDS_AUTOSAVE_FAILED = 2262,  // "Error creating autosave file: %s. ..."
    IDS_AUTOSAVE_NOW = 2263,     // the question before an autosave
};

struct AutosaveUi {
    std::function<void(const std::string&)> status;  // the status bar's message
    std::function<bool()> confirm;                   // empty: no question
};

// Saves the copies; true when every copy that was due has been written (or
// the operator declined the autosave).
bool autosave_programs(NCDocuments& documents, const AutosaveUi& ui);

// The question asked before an autosave when "PromptBeforeSave" is set.
bool ask_before_autosave();
