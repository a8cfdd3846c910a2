/*
 * Keeps one entry per resource id in order of first registration, so a part may register its kind
 * before or after RegisterStandard.
 */
#include "control/frame/doc_templates.h"

#include <utility>

void DocumentTemplates::Add(DocumentTemplate documentTemplate) {
    if (DocumentTemplate* existing = Find(documentTemplate.resourceId)) {
        *existing = std::move(documentTemplate);
        return;
    }
    templates_.push_back(std::move(documentTemplate));
}

void DocumentTemplates::RegisterStandard() {
    // A kind whose part registered itself first keeps its opener.
    for (const auto& [id, name] :
         {std::pair{kProgram, "Program"}, std::pair{kMachine3D, "3D Machine"}, std::pair{kEmulatedControl, "Fanuc"}})
        if (!Find(id)) Add({id, name, nullptr});
}

DocumentTemplate* DocumentTemplates::Find(int resourceId) {
    // The pointer leads into the vector, so adding a new id afterwards can invalidate it.
    for (DocumentTemplate& t : templates_)
        if (t.resourceId == resourceId) return &t;
    return nullptr;
}
