#pragma once
// The mill tool library: 100 numbered tools (tool 0 is the reference tool)
// and the tool materials, kept in the machine's "Tools.INI".
//
// The run thread reads tools while dialogs and probing change them, so every
// member takes the library's small lock and tools are handed out as copies.
// The object lives from start-up to exit; a reload assigns into it.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/tooling/tool.h"

class CToolLibrary {
public:
    static constexpr int kToolSlots = 100;
    // Bits of ValidateMaterials.
    enum : unsigned { kNoMaterials = 0x1, kUndefinedMaterial = 0x2 };

    CToolLibrary() = default;
    CToolLibrary(const CToolLibrary& other) { Assign(other); }
    CToolLibrary& operator=(const CToolLibrary& other) {
        Assign(other);
        return *this;
    }

    // 1 when the file was read (a missing file reads as an empty library).
    int Load(const std::string& path);
    // Writes the whole library in one atomic replacement of the file; 0 when
    // it could not be written (the modified mark then stays).
    int Save(const std::string& path);

    int ToolCount() const;
    // A copy of the tool of that slot; an undefined tool outside the slots.
    CTool GetTool(int index) const;
    // Stores a copy into the slot; false outside the slots.
    bool SetTool(int index, const CTool& tool);
    bool IsToolDefined(int index) const;
    int MaterialCount() const;
    std::optional<ToolMaterial> GetMaterial(int index) const;
    // The first material of that name, compared without case.
    std::optional<ToolMaterial> FindMaterial(const std::string& name) const;
    // Appends the material unless one of that name exists (then false).
    bool AddMaterial(const ToolMaterial& material);
    unsigned ValidateMaterials() const;
    // Replaces the whole material list (the materials dialog's OK); names
    // are kept as given, unique only by exact case.
    void SetMaterials(const std::vector<ToolMaterial>& materials);

    // Height of a defined tool 1..count-1 (never the reference tool); false
    // and nothing changed otherwise. Neither saves nor marks the library.
    bool SetToolHeight(int index, double height);
    double UpdateDrawingHeight();
    double GetDrawingHeight() const;
    double GetShaftHeight() const;

    bool IsModified() const;
    void SetModified(bool modified);

    void Assign(const CToolLibrary& other);

private:
    void EnsureReferenceToolLocked();
    double UpdateDrawingHeightLocked();
    std::optional<ToolMaterial> FindMaterialLocked(const std::string& name) const;

    mutable std::mutex lock_;
    std::vector<CTool> tools_;
    std::vector<ToolMaterial> materials_;
    bool modified_ = false;
    double shaftHeight_ = 1.0;
    double drawingHeight_ = 1.0;
};

// The name a reference tool gets when the library has no material: the
// material start-up adds in that case.
extern const char* const kDefaultToolMaterial;
