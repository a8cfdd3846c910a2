#pragma once
// What start-up and shut-down ask of the mill tool library: load it, check
// its materials, save it when it changed. The tooling part of the program
// installs the factory; until then the program runs without a tool library.

#include <functional>
#include <memory>
#include <string>

class QWidget;
struct ControlContext;

class ToolLibraryPort {
public:
    // Bits of ValidateMaterials.
    enum : unsigned { kNoMaterials = 0x1, kUndefinedMaterial = 0x2 };

    virtual ~ToolLibraryPort() = default;
    virtual bool Load(const std::string& path) = 0;
    virtual unsigned ValidateMaterials() = 0;
    virtual void AddMaterial(const std::string& name, int category, double factor) = 0;
    virtual bool IsModified() const = 0;
    virtual bool Save(const std::string& path) = 0;
    // The file every later save (and the sensor data) goes to.
    virtual void UseFile(const std::string& /*path*/) {}
    // The machine's help file, for the library's own dialogs.
    virtual void UseHelpFile(const std::string& /*path*/) {}
    // False where a missing file is an empty library and no fault (the
    // lathe's server reads it so).
    virtual bool ReportsMissingFile() const { return true; }
};

using ToolLibraryFactory = std::function<std::unique_ptr<ToolLibraryPort>()>;

// The edition's own "Tool Library" command (the lathe edits its tools in the
// tool library server's dialogs); empty: the mill's dialog. 1 when the
// operator confirmed.
using ToolLibraryCommand = std::function<int(QWidget* frame, ControlContext* ctx)>;
void set_tool_library_command(ToolLibraryCommand command);
const ToolLibraryCommand& tool_library_command();
void set_tool_library_factory(ToolLibraryFactory factory);
const ToolLibraryFactory& tool_library_factory();

// Loads the library and checks its materials, telling the operator what is
// wrong (start-up goes on in every case). A library without materials gets
// the default one ("High Speed Steel").
void load_tool_library(ToolLibraryPort& library, const std::string& path);
