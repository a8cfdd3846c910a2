#pragma once
// The production line's parts and templates: finding line objects (parts
// hang below the devices they sit on), creating them on device places,
// deleting, renaming and replacing them, and the line's reset.

#include <cstdint>
#include <functional>
#include <string>

#include "sim3d/cim/cim_lookup.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Destroys the object with everything hanging on it, freeing each record.
void DestroyLineObject(RwClump clump);

RwClump BuildCimPart(SimWindowContext& context, int extId, int kind, int place);
RwClump BuildCimTemplate(SimWindowContext& context, int extId);

int CimCreate(SimWindowContext& context, int extId, int kind, int device, int place);
// CREATEEXT (a model of the resource folder, ".rwx" appended to the name)
// and CREATEOBJPATH (the host's own file: its path as given, a Windows
// path read as this machine names it).
int CimCreateFromModel(SimWindowContext& context, int extId, const std::string& file, int device, int place,
                       bool hostPath = false);
int CimDelete(SimWindowContext& context, int extId);
int CimDeleteType(SimWindowContext& context, const std::string& type);
int CimRename(SimWindowContext& context, int extId, int newId);

enum class Replacement { kind2, model, path };
int CimReplace(SimWindowContext& context, Replacement how, int extId, int newId, const std::string& file, int device,
               int place);

// Error signs, running processes and machines, then parts and templates.
int CimReset(SimWindowContext& context);

}  // namespace ko3d
