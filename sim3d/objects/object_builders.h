#pragma once
// The builders the catalogue names. Each follows ObjectBuilder's contract:
// it reads the context's pending record, may complete it, and returns the
// new object's root clump (0 on failure, after any message it owes).

#include "sim3d/objects/object_catalogue.h"

namespace ko3d {

// From model files of the resource folder.
RwClump BuildRwxObject(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildTemplateObject(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildNamedModelObject(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildDemoPart(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildPneumaticVise(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildCncObject(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildRobotObject(SimWindowContext& context, float x, float y, float z, float rotation);

// Drawn from the record's measures.
RwClump BuildBall(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildBox(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildCylinder(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildWeldPlate(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildTextSprite(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildText3D(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildSensor(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildGravityFeeder(SimWindowContext& context, float x, float y, float z, float rotation);

// Tables and devices.
RwClump BuildTable(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildWeldTable(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildShelfRack(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildBuffer(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildExTable(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildDigitalIoPanel(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildGantry(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildSlideBase(SimWindowContext& context, float x, float y, float z, float rotation);

}  // namespace ko3d
