#pragma once
// The lathe tool library as start-up and shut-down see it: read at start,
// written at the end when the server reports it changed. Server faults are
// reported here, so that the program goes on without a library instead of
// ending.

#include <memory>
#include <string>

#include "control/frame/tool_library_port.h"

namespace lathe {

class CTToolLibrary;

class LatheToolLibraryPort : public ToolLibraryPort {
public:
    // Creates the server's library and hands it to the kernel's look-ups.
    LatheToolLibraryPort();
    // Holds `library` (tests).
    explicit LatheToolLibraryPort(std::shared_ptr<CTToolLibrary> library);

    bool Load(const std::string& path) override;
    unsigned ValidateMaterials() override { return 0; }  // the lathe does not check its materials
    void AddMaterial(const std::string&, int, double) override {}
    bool IsModified() const override;
    bool Save(const std::string& path) override;
    void UseHelpFile(const std::string& path) override;
    bool ReportsMissingFile() const override { return false; }

    const std::shared_ptr<CTToolLibrary>& Library() const { return library_; }

private:
    std::shared_ptr<CTToolLibrary> library_;
};

// The library of the running lathe edition (null before start-up, and in the
// mill edition).
std::shared_ptr<CTToolLibrary> app_lathe_tool_library();

// Installs the lathe's tool library at start-up in place of the mill's, with
// the lathe builds of the windows that show it and the axes (the tool
// library's dialogs, the set-up dialogs, the jog panel, machine information).
void install_lathe_tooling();

}  // namespace lathe
