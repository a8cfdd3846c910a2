#pragma once
// The kinds of document the control program opens in its frame: NC
// programs, the 3D machine and the emulated control. Each kind is
// registered at start-up; the part of the program that brings the
// document installs its opener.

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct DocumentTemplate {
    int resourceId = 0;  // menus, icons and texts of the kind
    std::string name;
    // Opens `path` (empty: a new document) in the frame; null while the
    // kind's part of the program is not there.
    std::function<QWidget*(const std::string& path)> open;
};

class DocumentTemplates {
public:
    static constexpr int kProgram = 129;
    static constexpr int kMachine3D = 133;
    static constexpr int kEmulatedControl = 134;

    void Add(DocumentTemplate documentTemplate);
    // The three kinds, in their order.
    void RegisterStandard();
    DocumentTemplate* Find(int resourceId);
    const std::vector<DocumentTemplate>& All() const { return templates_; }

private:
    std::vector<DocumentTemplate> templates_;
};
