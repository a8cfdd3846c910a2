/*
 * Keeps the catalogue that ties an object type's name to its model, bitmaps, level, connection
 * data and builder function. A constant seed table is copied by make_rows into one writable table,
 * which ObjectTypeTable creates on first use and hands out by reference. Callers turn a name into
 * an index with FindObjectType and the index into a row with ObjectTypeRow; a failed search gives
 * -1, which the second step turns into null. Changes made to rows are seen by every later lookup
 * until ResetObjectTypeTable copies the seeds back. HeightOfLevel and IsLoosePartType work without
 * the table.
 */
#include "sim3d/objects/object_catalogue.h"

#include <cstring>

#include "sim3d/objects/object_builders.h"

namespace ko3d {
namespace {

// The rows as the process starts with them. A single blank and an empty
// string are different values and both are kept: scene files and hosts
// compare them as they are.
struct SeedRow {
    // The key FindObjectType searches for. It has to be unique, because the first matching row
    // wins and a second one with the same name could not be found by name.
    const char* typeName;
    // Several types may share one file: the driver rows share DRIVER.RWX and differ in their
    // bitmaps. RWXNAME and DEMO_PART leave it without a file name because their builders take the
    // name from the pending record or the context.
    const char* modelFile;
    // How this is read depends on the builder. BuildRwxObject passes it on unchanged for the
    // polygon tagged 1, while BuildCncObject appends 0.BMP, so the CNC rows hold a stem: MILL_S
    // becomes MILL_S0.BMP.
    const char* bitmap1;
    // For the polygon tagged 2. Both BuildRwxObject and BuildCncObject pass it on unchanged, so
    // unlike bitmap1 it carries its extension in the CNC rows too.
    const char* bitmap2;
    // A subscript for kHeightTable, resolved through HeightOfLevel. The seeds use 0, 1 and, for
    // TEXT, 2. It is a default: builders that honour the record's placement can override it.
    std::int32_t level;
    // Used as a flag, 0 or 1. The rows that set it, such as the drivers, TABLE and TEXT, all have
    // capacity 0 and a connect point of zeros.
    std::int32_t alwaysConnectable;
    // Zero for types that have none. The rows built by BuildRobotObject range from 0.5 for KO14 to
    // 1.2 for the storage and station types.
    float reach;
    // May be null: POSTER, PART, WELDGUN and CNCCUBE have no builder, so code that calls through
    // this pointer has to test it first.
    ObjectBuilder builder;
    // Zero for types such as drivers and tables, 1 for a robot such as KO1, and more for storage:
    // 2BUFFER has 2, M6AS has 6 and 72ASRS has 72.
    std::int32_t capacity;
    // Left at zeros in many rows, so zeros cannot be told apart from a point that was never set.
    float connectPoint[3];
};

// clang-format off
const SeedRow kSeedRows[kObjectTypeCount] = {
    {"ANALOGREP", "ANALOG.RWX", " ", " ", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"DIGITALIO", " ", " ", " ", 1, 1, 0.0f, BuildDigitalIoPanel, 0, {0.0f, 0.0f, 0.0f}},
    {"ACLDRIVER", "DRIVER.RWX", "acl.bmp", "acl.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"HYDDRIVER", "DRIVER.RWX", "hyd.bmp", "hyd.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PNEUDRIVER", "DRIVER.RWX", "pneu.bmp", "pneu.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PROCDRIVER", "DRIVER.RWX", "proc.bmp", "proc.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PLCDRIVER", "DRIVER.RWX", "plc.bmp", "plc.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"CNCDRIVER", "DRIVER.RWX", "cnc.bmp", "cnc.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"RVPDRIVER", "DRIVER.RWX", "rvp.bmp", "rvp.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"VFDRIVER", "DRIVER.RWX", "vf.bmp", "vf.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"LSMDRIVER", "DRIVER.RWX", "lsm.bmp", "lsm.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"BCRDRIVER", "DRIVER.RWX", "bcr.bmp", "bcr.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"ULSDRIVER", "DRIVER.RWX", "uls.bmp", "uls.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USBDRIVER", "DRIVER.RWX", "usb.bmp", "usb.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"SCBSDRIVER", "DRIVER.RWX", "scbs.bmp", "scbs.bmp", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"WS", "WS.RWX", "", "", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"MANAGER", "MANAGER.RWX", "", "", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"COMPUTER", "COMPUTER.RWX", "", "", 1, 1, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PLCCAB", "PLCCABINET.RWX", "", "", 0, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ0", "USER0.RWX", "USER0.bmp", "USER0A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ1", "USER1.RWX", "USER1.bmp", "USER1A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ2", "USER2.RWX", "USER2.bmp", "USER2A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ3", "USER3.RWX", "USER3.bmp", "USER3A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ4", "USER4.RWX", "USER4.bmp", "USER4A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ5", "USER5.RWX", "USER5.bmp", "USER5A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ6", "USER6.RWX", "USER6.bmp", "USER6A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ7", "USER7.RWX", "USER5.bmp", "USER7A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ8", "USER8.RWX", "USER8.bmp", "USER8A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ9", "USER9.RWX", "USER9.bmp", "USER9A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"USEROBJ10", "USER10.RWX", "USER10.bmp", "USER10A.bmp", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PART1_0", "PART1_0.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"PART2_0", "PART2_0.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"PART3_0", "PART3_0.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"PART4_0", "PART4_0.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART1", "CIMPART1.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART2", "CIMPART2.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART3", "CIMPART3.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART4", "CIMPART4.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART5", "CIMPART5.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART6", "CIMPART6.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART7", "CIMPART7.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART8", "CIMPART8.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART9", "CIMPART9.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"CIMPART10", "CIMPART10.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO1", "KO1.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO2", "KO2.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO3", "KO3.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO4", "KO4.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO5", "KO5.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO5P", "KO5.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO7", "KO7.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO9", "KO9.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO14", "KO14.RWX", " ", " ", 1, 0, 0.5f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"JV2", "JV2.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"JV3", "JV3.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KOXY", "KOXY.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"KO_X", "KOX.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"SQRAS", "SQRAS.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 72, {0.0f, 0.8f, 0.12f}},
    {"36ASRS", "ASRS36.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 36, {0.0f, 0.0f, 0.0f}},
    {"72ASRS", "ASRS72.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 72, {0.0f, 0.0f, 0.0f}},
    {"GENTRY", " ", " ", " ", 1, 0, 0.6f, BuildGantry, 1, {0.0f, 0.018f, 0.0f}},
    {"MR5", "MR5.RWX", " ", " ", 1, 0, 0.6f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"BRC", "BRC.RWX", " ", " ", 1, 0, 0.677f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"HP3", "HP3.RWX", " ", " ", 1, 0, 0.677f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"LR200iC", "LR200iC.RWX", " ", " ", 1, 0, 0.704f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"IRB140", "IRB140.RWX", " ", " ", 1, 0, 0.81f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"HYDRAST", "HYDRAST.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"PNEUST", "PNEUST.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 1, {0.0f, 0.0f, 0.0f}},
    {"PROCST", "PROCST.RWX", " ", " ", 0, 0, 1.2f, BuildRobotObject, 1, {-0.675f, 0.86f, -0.31f}},
    {"LSB", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_S_I_48", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_S_M_1", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_S_M_1_5", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_B_M_1", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_B_M_1_8", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"LSB_B_M_0_3", "LSB.RWX", " ", " ", 1, 0, 0.6f, BuildSlideBase, 1, {0.0f, 0.018f, 0.0f}},
    {"USERROB1", "USERROB1.RWX", " ", " ", 1, 0, 0.6f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"USERROB2", "KOXY.RWX", " ", " ", 1, 0, 0.6f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"USERROB3", "KOXY.RWX", " ", " ", 1, 0, 0.6f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"USERROB4", "KOXY.RWX", " ", " ", 1, 0, 0.6f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"USERROB5", "KOXY.RWX", " ", " ", 1, 0, 0.6f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"NXMAS", " ", " ", " ", 1, 0, 0.0f, BuildShelfRack, 1, {0.0f, 0.0f, 0.0f}},
    {"BUFFER", " ", " ", " ", 1, 0, 0.0f, BuildBuffer, 1, {0.0f, 0.06f, 0.0f}},
    {"M2AS", " ", " ", " ", 1, 0, 0.0f, BuildBuffer, 2, {0.0f, 0.06f, 0.0f}},
    {"2BUFFER", " ", " ", " ", 1, 0, 0.0f, BuildBuffer, 2, {0.0f, 0.06f, 0.0f}},
    {"M4AS", "M4AS.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 4, {0.0f, 0.06f, 0.0f}},
    {"M6AS", "M6AS.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 6, {0.0f, 0.06f, 0.0f}},
    {"JIG", "JIG.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.018f, 0.0f}},
    {"PNEUJIG", "PNEUVISE.RWX", " ", " ", 1, 0, 0.0f, BuildPneumaticVise, 1, {-0.054f, 0.012f, 0.02f}},
    {"RACK", "RACK.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.02f, 0.0f}},
    {"RNDAS", "RNDAS.RWX", " ", " ", 0, 0, 0.0f, BuildRwxObject, 1, {0.0f, 1.0066f, 0.6f}},
    {"TRASH", "TRASH.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.01f, 0.0f}},
    {"WELDST", "WELDST.RWX", "", "", 0, 0, 0.0f, BuildRwxObject, 1, {-0.3f, 0.825f, 0.0f}},
    {"LENGRV", "LENGRV.RWX", "LENGRV", "LENGRV.BMP", 0, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.8f, 0.15f}},
    {"CMM", "CMM.RWX", "CMM", "CMM.BMP ", 1, 0, 0.0f, BuildRwxObject, 1, {-0.3f, 0.081f, 0.0f}},
    {"CALPST", "CALPST.RWX", "CALPST", "CALPST.BMP ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0045f, 0.035f, 0.01f}},
    {"LSM", "LSM.RWX", "LSM", "LSM.BMP ", 1, 0, 0.0f, BuildRwxObject, 1, {-0.11f, 0.11f, 0.0f}},
    {"MILL_S", "CNC.RWX", "MILL_S", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"MILL_M", "CNC.RWX", "MILL_M", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"MILL_L", "CNC.RWX", "MILL_L", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"LATH_S", "CNC.RWX", "LATH_S", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"LATH_M", "CNC.RWX", "LATH_M", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"LATH_L", "CNC.RWX", "LATH_L", "cnc.bmp", 1, 0, 0.0f, BuildCncObject, 1, {0.0f, 0.1f, 0.07f}},
    {"BXFM", "BXF_MILL.RWX", "BXF_M", "BXF_M1.BMP", 1, 0, 0.0f, BuildRwxObject, 1, {0.06f, 0.134f, 0.0f}},
    {"BXFL", "BXF_LATH.RWX", "BXF_L", "BXF_L1.BMP", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.125f, 0.002f}},
    {"PCMILL", "EMCOPCMILL125.RWX", "EMCOMILL125", "EMCOMILL125.BMP", 0, 0, 0.0f, BuildRwxObject, 1, {-0.362f, 0.8885f, 0.367f}},
    {"PCTURN", "EMCOPCTURN120.RWX", "EMCOTURN120", "EMCOTURN120.BMP", 0, 0, 0.0f, BuildRwxObject, 1, {-0.341f, 1.024f, 0.237f}},
    {"1000VDR", "VDR1000.RWX", "VDR1000", "VDR1000.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.242f, 0.223f, 0.09f}},
    {"3000VDK", "VDK3000.RWX", "VDK3000", "VDK3000.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.0625f, 0.22f, 0.142f}},
    {"TARKROUTER", "TARKROUTER.RWX", "TARKROUTER", "TARKROUTER.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.38f, 0.245f, 0.0f}},
    {"QXM", "QXM.RWX", "QXM", "QXM.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.16f, 0.125f, -0.106f}},
    {"QXT", "QXT.RWX", "QXT", "QXT.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.1f, 0.196f, 0.09f}},
    {"PELLION", "PELLION.RWX", "PELLION", "PELLION.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.316f, 0.23f, 0.182f}},
    {"SVDR", "SVDR.RWX", "SVDR", "SVDR.BMP", 1, 0, 0.6f, BuildRwxObject, 1, {-0.242f, 0.223f, 0.09f}},
    {"FEEDER", "FEEDER.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.03f, 0.0f}},
    {"GRVFDR", "", " ", " ", 1, 0, 0.0f, BuildGravityFeeder, 1, {0.0f, 0.0f, 0.0f}},
    {"CALP", "CALP.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.15f, 0.0675f}},
    {"VISION", "VISION.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, -0.237f}},
    {"SCREWD", "SCREWD.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, -0.189f}},
    {"BALLFDR", "BALLFEEDER.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {-0.075f, 0.09f, 0.0f}},
    {"GLUE", "GLUE.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.087f, 0.17f, 0.0f}},
    {"RTABLE", "RTABLE.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"RTABLE12", "RTABLE.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"BELTCVG", "BELTCVG.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"BELTCVG12", "BELTCVG.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"BELTCVO", "BELTCVO.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"BELTCVO12", "BELTCVO.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.06f, 0.0f}},
    {"READER", "READER.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.32f, -0.24f}},
    {"SENSOR", "SENSOR.RWX", " ", " ", 1, 0, 0.0f, BuildSensor, 1, {0.0f, 0.28f, -0.2f}},
    {"TABLE", " ", " ", " ", 1, 1, 0.0f, BuildTable, 0, {0.0f, 0.0f, 0.0f}},
    {"POSTER", " ", " ", " ", 1, 1, 0.0f, nullptr, 0, {0.0f, 0.0f, 0.0f}},
    {"TEXT", " ", " ", " ", 2, 1, 0.0f, BuildTextSprite, 0, {0.0f, 0.0f, 0.0f}},
    {"EXTABLE", " ", " ", " ", 1, 0, 0.0f, BuildExTable, 1, {0.0f, 0.06f, 0.0f}},
    {"PART", " ", " ", " ", 1, 0, 0.0f, nullptr, 1, {0.0f, 0.045f, 0.0f}},
    {"TEMPLATE", "TEMPLATE.RWX", " ", " ", 1, 0, 0.0f, BuildTemplateObject, 1, {0.0f, 0.02f, 0.0f}},
    {"CYLINDER", " ", " ", " ", 1, 0, 0.0f, BuildCylinder, 1, {0.0f, 0.045f, 0.0f}},
    {"HCYLINDER", " ", " ", " ", 1, 0, 0.0f, BuildCylinder, 1, {0.0f, 0.045f, 0.0f}},
    {"BOX", " ", " ", " ", 1, 0, 0.0f, BuildBox, 1, {0.0f, 0.045f, 0.0f}},
    {"BALL", " ", " ", " ", 1, 0, 0.0f, BuildBall, 1, {0.0f, 0.0f, 0.0f}},
    {"DEMO_PART", " ", " ", " ", 1, 0, 0.0f, BuildDemoPart, 1, {0.0f, 0.0f, 0.0f}},
    {"RUBCUBE", "RUBCUBE.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"WELDING", "WELDMACH.RWX", " ", " ", 0, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"WELDGUN", "", " ", " ", 1, 0, 0.0f, nullptr, 1, {0.0f, 0.0f, 0.0f}},
    {"GUNSTAND", "GUNSTAND.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"GUN", "GUN.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"WELDJIG1", "WELDJIG1.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"WELDJIG2", "WELDJIG2.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"WELDJIGA", "WELDJIGA.RWX", " ", " ", 1, 0, 0.0f, BuildRwxObject, 1, {0.0f, 0.0f, 0.0f}},
    {"WELDBOX", " ", " ", " ", 1, 0, 0.0f, BuildBox, 1, {0.0f, 0.045f, 0.0f}},
    {"WPLATE1", " ", " ", " ", 1, 0, 0.0f, BuildWeldPlate, 1, {0.0f, 0.045f, 0.0f}},
    {"WTABLE", " ", " ", " ", 1, 1, 0.0f, BuildWeldTable, 0, {0.0f, 0.0f, 0.0f}},
    {"PROCESSLINE", "PROCESSLINE.RWX", "", "", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"LEVELFLOW", "LEVELFLOWCTRL.RWX", "", "", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"TEMPER", "TEMPERCTRL.RWX", "", "", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"PRESSURE", "PRESSURECTRL.RWX", "", "", 1, 0, 0.0f, BuildRwxObject, 0, {0.0f, 0.0f, 0.0f}},
    {"TEXT3D", "", "", "", 1, 0, 0.0f, BuildText3D, 0, {0.0f, 0.0f, 0.0f}},
    {"RWXNAME", "", "", "", 1, 0, 0.0f, BuildNamedModelObject, 0, {0.0f, 0.0f, 0.0f}},
    {"CNCCUBE", "", "", "", 1, 0, 0.0f, nullptr, 0, {0.0f, 0.0f, 0.0f}},
};
// clang-format on

template <std::size_t N>
void copy_text(char (&to)[N], const char* from) {
    // Clearing the whole array first guarantees the terminating zero, since strncpy adds none when
    // the text fills its limit. It also keeps a blank and an empty string distinct: the first
    // leaves one space before the zeros, the second only zeros.
    std::memset(to, 0, N);
    // Longer text is cut without notice. With N = 4, ABCDEF is stored as ABC and a zero, so a new
    // seed name must fit its field in ObjectTypeEntry or exact lookups of the full name will fail.
    std::strncpy(to, from, N - 1);
}

// Builds a complete fresh set from the seeds on each call. Both the first creation of the table
// and its reset go through here, so the two cannot drift apart.
ObjectTypeRows make_rows() {
    // The braces zero the rows first, so any field the loop does not assign has a defined value.
    ObjectTypeRows rows{};
    // The number of seed rows and kObjectTypeCount must change together. Surplus rows do not
    // compile, but missing ones would be zero-filled, and their null text pointers are not
    // something copy_text can take.
    for (int i = 0; i < kObjectTypeCount; ++i) {
        const SeedRow& seed = kSeedRows[i];
        ObjectTypeEntry& row = rows[i];
        // The texts are copied into the row's own arrays, so a row can be edited at run time while
        // the constant seeds stay intact for the next reset.
        copy_text(row.typeName, seed.typeName);
        copy_text(row.modelFile, seed.modelFile);
        copy_text(row.bitmap1, seed.bitmap1);
        copy_text(row.bitmap2, seed.bitmap2);
        row.level = seed.level;
        row.alwaysConnectable = seed.alwaysConnectable;
        row.reach = seed.reach;
        // A null builder is carried over as it is; nothing replaces it with a default.
        row.builder = seed.builder;
        row.capacity = seed.capacity;
        for (int k = 0; k < 3; ++k) row.connectPoint[k] = seed.connectPoint[k];
    }
    return rows;
}

// The substr call is clamped to the text's length, so a text shorter than the prefix simply
// compares unequal: CIM does not start with CIMPART. Position 0 is valid even for an empty text,
// so this never throws.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// A level outside 0..3 falls back to the height of level 0, so -1 and 4 both give kHeightTable[0].
// Callers can therefore pass a level on without checking it.
float HeightOfLevel(int level) { return level >= 0 && level < 4 ? kHeightTable[level] : kHeightTable[0]; }

ObjectTypeRows& ObjectTypeTable() {
    // A local static is built on the first call, so code running during static initialisation can
    // already use the table. The language makes that first construction thread-safe, but not later
    // changes to the rows.
    static ObjectTypeRows rows = make_rows();
    return rows;
}

// Assigns into the existing array instead of replacing it. References and row pointers obtained
// earlier stay valid, but they now show the seed values, and changes made at run time are lost.
void ResetObjectTypeTable() { ObjectTypeTable() = make_rows(); }

// Searches the live table from the front, so a type name changed at run time is found under its
// new name. The index follows the seed order, so inserting a row in the middle shifts the index of
// every row after it.
int FindObjectType(std::string_view typeName) {
    const ObjectTypeRows& rows = ObjectTypeTable();
    for (int i = 0; i < kObjectTypeCount; ++i) {
        // Compares the whole name, with case and blanks: KO5P does not match the KO5 row, and box
        // or a BOX with a trailing blank is not found. The array counts up to its terminating
        // zero.
        if (typeName == rows[i].typeName) return i;
    }
    // No valid index is negative, and ObjectTypeRow answers this value with null, so the two calls
    // can be chained with one test at the end.
    return -1;
}

ObjectTypeEntry* ObjectTypeRow(int index) {
    // Covers the -1 of a failed search as well as indexes past the end; without it the subscript
    // below would leave the array.
    if (index < 0 || index >= kObjectTypeCount) return nullptr;
    // Points into the shared table, not at a copy, so writing through it changes the type for
    // everyone until the next reset.
    return &ObjectTypeTable()[index];
}

// Decides by name alone and never looks in the table, so a name can qualify without having a row.
// The exact names are tried first, then two prefixes that cover whole families.
bool IsLoosePartType(std::string_view t) {
    // A new loose type has to be added here unless its name begins with one of the prefixes below.
    // These are full matches: PART1_0 qualifies, but PART1_1 does not.
    static constexpr std::string_view kLoose[] = {"PART",      "CYLINDER", "HCYLINDER", "BOX",     "TEMPLATE",
                                                  "PART1_0",   "PART2_0",  "PART3_0",   "PART4_0", "BALL",
                                                  "DEMO_PART", "WELDBOX",  "WPLATE1"};
    for (std::string_view name : kLoose) {
        if (t == name) return true;
    }
    // CIMPART accepts CIMPART1 to CIMPART10 and any later number. USER is broader than the USEROBJ
    // rows: it also takes in USERROB1 to USERROB5, so a new type whose name starts with USER
    // becomes loose automatically.
    return starts_with(t, "CIMPART") || starts_with(t, "USER");
}

}  // namespace ko3d
