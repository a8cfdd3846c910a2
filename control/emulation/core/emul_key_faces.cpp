/*
 * Answers which pictures, layout flags and label an emulated key gets, and in the other direction
 * which label a picture id carries. One constant table holds the milling faces; key_face copies a
 * row and then adapts the copy to the lathe or to the number of axes. The picture lookups read the
 * unadapted table, which still fits adapted keys because a key that changes its meaning takes over
 * another row's pictures together with that row's label.
 */
#include "control/emulation/core/emul_key_faces.h"

#include "control/emulation/core/emul_lathe_build.h"

#include <algorithm>
#include <map>

namespace emul {
namespace {

// Key, normal, pressed and lit pictures, flags, column, label.
const std::vector<KeyFace>& faces() {
    // Built on the first call and shared by all lookups afterwards. The flags are KeyLayoutFlags:
    // 0x20 is KEY_COLUMN for the soft keys, whose next number is their column, 0x10 is KEY_CENTRE,
    // and 0x12 adds KEY_PRESS_RELEASE for the jog block 1217 to 1219, 1226 to 1228 and 1235 to
    // 1237. A lit picture of 0 means the key has no lit face.
    static const std::vector<KeyFace> table{
        {1001, 541, 542, 0, 0x20, 1, "<"},
        {1002, 539, 540, 0, 0x20, 2, ""},
        {1003, 539, 540, 0, 0x20, 3, ""},
        {1004, 539, 540, 0, 0x20, 4, ""},
        {1005, 539, 540, 0, 0x20, 5, ""},
        {1006, 539, 540, 0, 0x20, 6, ""},
        {1007, 543, 544, 0, 0x20, 7, ">"},
        {1101, 427, 428, 0, 0x10, 0, "RESET"},
        {1102, 449, 450, 0, 0x10, 0, "O\n("},
        {1103, 451, 452, 0, 0x10, 0, "N\n)"},
        {1104, 453, 454, 0, 0x10, 0, "G\nE"},
        {1105, 455, 456, 0, 0x10, 0, "P\nC"},
        {1106, 443, 444, 0, 0x10, 0, "7"},
        {1107, 445, 446, 0, 0x10, 0, "8"},
        {1108, 447, 448, 0, 0x10, 0, "9"},
        {1109, 489, 490, 0, 0x10, 0, "ALTER"},
        {1110, 457, 458, 0, 0x10, 0, "X\nU"},
        {1111, 459, 460, 0, 0x10, 0, "Y\nV"},
        {1112, 461, 462, 0, 0x10, 0, "Z\nW"},
        {1113, 463, 464, 0, 0x10, 0, "Q\n?"},
        {1114, 437, 438, 0, 0x10, 0, "4"},
        {1115, 439, 440, 0, 0x10, 0, "5"},
        {1116, 441, 442, 0, 0x10, 0, "6"},
        {1117, 491, 492, 0, 0x10, 0, "INSERT"},
        {1118, 497, 498, 0, 0x10, 0, "HELP"},
        {1119, 465, 466, 0, 0x10, 0, "I\n,"},
        {1120, 467, 468, 0, 0x10, 0, "J\nA"},
        {1121, 469, 470, 0, 0x10, 0, "K\n@"},
        {1122, 471, 472, 0, 0x10, 0, "R"},
        {1123, 431, 432, 0, 0x10, 0, "1"},
        {1124, 433, 434, 0, 0x10, 0, "2"},
        {1125, 435, 436, 0, 0x10, 0, "3"},
        {1126, 493, 494, 0, 0x10, 0, "DELETE"},
        {1127, 473, 474, 0, 0x10, 0, "M\n#"},
        {1128, 475, 476, 0, 0x10, 0, "S\n="},
        {1129, 477, 478, 0, 0x10, 0, "T\n*"},
        {1130, 479, 480, 0, 0x10, 0, "L\n+"},
        {1131, 505, 506, 0, 0x10, 0, "-"},
        {1132, 429, 430, 0, 0x10, 0, "0"},
        {1133, 507, 508, 0, 0x10, 0, "."},
        {1134, 499, 500, 0, 0x10, 0, "SHIFT"},
        {1135, 481, 482, 0, 0x10, 0, "F\n["},
        {1136, 483, 484, 0, 0x10, 0, "D\n]"},
        {1137, 485, 486, 0, 0x10, 0, "H\n&"},
        {1138, 487, 488, 0, 0x10, 0, "B\nSP"},
        {1139, 509, 510, 0, 0x10, 0, "/"},
        {1140, 501, 502, 0, 0x10, 0, "EOB"},
        {1141, 503, 504, 0, 0x10, 0, "CAN"},
        {1142, 495, 496, 0, 0x10, 0, "INPUT"},
        {1143, 527, 528, 0, 0x10, 0, "PAGE\n▲"},
        {1144, 529, 530, 0, 0x10, 0, "PAGE\n▼"},
        {1145, 531, 532, 0, 0x10, 0, "▲"},
        {1146, 511, 512, 0, 0x10, 0, "POS"},
        {1147, 513, 514, 0, 0x10, 0, "PROG"},
        {1148, 515, 516, 0, 0x10, 0, "OFFSET"},
        {1149, 517, 518, 0, 0x10, 0, "CUST"},
        {1150, 533, 534, 0, 0x10, 0, "▼"},
        {1151, 535, 536, 0, 0x10, 0, "◀"},
        {1152, 537, 538, 0, 0x10, 0, "▶"},
        {1153, 519, 520, 0, 0x10, 0, "SYS"},
        {1154, 521, 522, 0, 0x10, 0, "MSG"},
        {1155, 523, 524, 0, 0x10, 0, "GRAPH"},
        {1156, 525, 526, 0, 0x10, 0, ""},
        {1201, 546, 547, 632, 0x10, 0, "AUTO"},
        {1202, 548, 549, 633, 0x10, 0, "EDIT"},
        {1203, 550, 551, 634, 0x10, 0, "MDI"},
        {1204, 552, 553, 635, 0x10, 0, "HOME"},
        {1205, 554, 555, 636, 0x10, 0, "JOG"},
        {1206, 556, 557, 637, 0x10, 0, "INC\nJOG"},
        {1207, 558, 559, 560, 0x10, 0, "MPG"},
        {1208, 400, 401, 0, 0x10, 0, ""},
        {1209, 561, 562, 0, 0x10, 0, "TEACH"},
        {1210, 563, 564, 0, 0x10, 0, "OFSET\nMESUR"},
        {1211, 565, 566, 643, 0x10, 0, "SINGL\nBLOCK"},
        {1212, 567, 568, 644, 0x10, 0, "BLOCK\nDELET"},
        {1213, 569, 570, 645, 0x10, 0, "OPT\nSTOP"},
        {1214, 571, 572, 638, 0x10, 0, "LOW\nX1"},
        {1215, 573, 574, 639, 0x10, 0, "MEDL\nX10"},
        {1216, 575, 576, 640, 0x10, 0, "MED\nX100"},
        {1217, 611, 612, 673, 0x12, 0, "-A"},
        {1218, 613, 614, 680, 0x12, 0, "+Z"},
        {1219, 615, 616, 678, 0x12, 0, "+Y"},
        {1220, 577, 578, 646, 0x10, 0, "DRY\nRUN"},
        {1221, 579, 580, 647, 0x10, 0, "PRG\nTEST"},
        {1222, 581, 582, 648, 0x10, 0, "AXIS\nINHIBT"},
        {1223, 583, 584, 641, 0x10, 0, "MEDH\nX1K"},
        {1224, 585, 586, 642, 0x10, 0, "HIGH"},
        {1225, 400, 401, 0, 0x10, 0, ""},
        {1226, 617, 618, 675, 0x12, 0, "-X"},
        {1227, 627, 628, 0, 0x12, 0, ""},
        {1228, 619, 620, 676, 0x12, 0, "+X"},
        {1229, 400, 401, 0, 0x10, 0, ""},
        {1230, 400, 401, 0, 0x10, 0, ""},
        {1231, 400, 401, 0, 0x10, 0, ""},
        {1232, 587, 588, 665, 0x10, 0, "SPDL\nDEC"},
        {1233, 589, 590, 666, 0x10, 0, "SPDL\n100%"},
        {1234, 591, 592, 667, 0x10, 0, "SPDL\nINC"},
        {1235, 621, 622, 677, 0x12, 0, "-Y"},
        {1236, 623, 624, 679, 0x12, 0, "-Z"},
        {1237, 625, 626, 674, 0x12, 0, "+A"},
        {1238, 593, 594, 649, 0x10, 0, "CYCLE\nSTART"},
        {1239, 595, 596, 650, 0x10, 0, "CYCLE\nSTOP"},
        {1240, 597, 598, 651, 0x10, 0, "CYCLE\nPAUSE"},
        {1241, 599, 600, 659, 0x10, 0, "SPDL\nCW"},
        {1242, 601, 602, 660, 0x10, 0, "SPDL\nSTOP"},
        {1243, 603, 604, 661, 0x10, 0, "SPDL\nCCW"},
        {1244, 605, 606, 662, 0x10, 0, "CLNT\nON"},
        {1245, 607, 608, 663, 0x10, 0, "CLNT\nOFF"},
        {1246, 609, 610, 664, 0x10, 0, "CLNT\nAUTO"},
        {1247, 629, 630, 699, 0x10, 0, "EMERGENCY\nSTOP"},
    };
    return table;
}

// Both ends are included; a first above last gives an empty list.
std::vector<int> keys_between(int first, int last) {
    std::vector<int> keys;
    for (int key = first; key <= last; ++key) keys.push_back(key);
    return keys;
}

// The lathe's 3 x 3 jog block: +X above, -X below, -Z left, +Z right, the
// corners blank whatever the axis count.
KeyFace lathe_face(KeyFace face) {
    struct Jog {
        int key, normal, pressed, lit;
        const char* label;
    };
    // Each row gives a place in the block the pictures and label that another key has in the
    // milling table. Key 1218, for instance, is +Z there with 613, 614 and 680, and here shows +X
    // with 619, 620 and 676, the pictures of key 1228. These faces have to agree with the buttons
    // that lathe_jog_button returns for the same keys, or a key would show one direction and jog
    // another.
    static constexpr Jog kJogs[] = {{1218, 619, 620, 676, "+X"},
                                    {1226, 623, 624, 679, "-Z"},
                                    {1228, 613, 614, 680, "+Z"},
                                    {1236, 617, 618, 675, "-X"}};
    for (const Jog& j : kJogs)
        if (j.key == face.key) {
            // Key id, flags and column stay as they were, so the key keeps its place and its
            // press-and-release layout flag.
            face.normal = j.normal, face.pressed = j.pressed, face.lit = j.lit;
            face.label = j.label;
            return face;
        }
    // The four corners of the block. The middle key 1227 is not listed because its label is
    // already empty in the table.
    for (int blank : {1217, 1219, 1235, 1237})
        if (blank == face.key) {
            face.normal = kBlankFace;
            face.pressed = kBlankFace + 1;
            face.lit = 0;
            face.label.clear();
        }
    return face;
}

}  // namespace

// An id without a table row comes back with that id, no pictures, no flags and an empty label, so
// the caller needs no separate check for a missing key.
KeyFace key_face(int key, int axes) {
    const auto& table = faces();
    const auto it = std::find_if(table.begin(), table.end(), [&](const KeyFace& f) { return f.key == key; });
    if (it == table.end()) {
        KeyFace unknown;
        unknown.key = key;
        return unknown;
    }
    // A copy, because the changes below must not reach the shared table: the axis count may differ
    // at the next call.
    KeyFace face = *it;
    // The lathe is decided first, so the axis count has no influence on its faces.
    if (is_lathe_emulation()) return lathe_face(face);
    // The fourth axis' keys are blank and unlit unless there are 4 axes.
    if ((key == 1217 || key == 1237) && axes != 4) {
        // With 3 axes key 1217 gets 403 and 404 in place of 611 and 612, and its lit picture 673
        // becomes 0. The flags stay 0x12.
        face.normal = kBlankFace;
        face.pressed = kBlankFace + 1;
        face.lit = 0;
        face.label.clear();
    }
    return face;
}

// The three lists are built once, and the references stay valid until the program ends. They rely
// on the ids of a pane running without a gap; an id in the range that had no table row would get
// the empty face from key_face.
const std::vector<int>& soft_keys() {
    static const std::vector<int> keys = keys_between(1001, 1007);
    return keys;
}
const std::vector<int>& keypad_keys() {
    static const std::vector<int> keys = keys_between(1101, 1156);
    return keys;
}
const std::vector<int>& panel_keys() {
    static const std::vector<int> keys = keys_between(1201, 1247);
    return keys;
}

std::string face_label(int bitmap) {
    // The map is filled once from the normal, pressed and lit pictures, so all the pictures of a
    // key lead to the same label: 619, 620 and 676 each give "+X". Where rows share a picture the
    // last one wins, which does no harm for 400 and 401, since the rows using them have empty
    // labels.
    static const std::map<int, std::string> labels = [] {
        std::map<int, std::string> byPicture;
        for (const KeyFace& f : faces())
            for (int picture : {f.normal, f.pressed, f.lit})
                if (picture) byPicture[picture] = f.label;
        // 403 and 404 stand in no table row; they are set here so that the map names each blank
        // picture explicitly.
        byPicture[400] = byPicture[401] = byPicture[kBlankFace] = byPicture[kBlankFace + 1] = "";
        return byPicture;
    }();
    const auto it = labels.find(bitmap);
    // An id that is not in the map gives the same empty string as a blank face, so the two cannot
    // be told apart by the result.
    return it == labels.end() ? std::string() : it->second;
}

bool is_lit_face(int bitmap) {
    // The test of f.lit against 0 keeps bitmap 0 from matching the keys that have no lit picture.
    // 632 is found as the lit face of key 1201, while its normal picture 546 is not.
    for (const KeyFace& f : faces())
        if (f.lit && f.lit == bitmap) return true;
    return false;
}

}  // namespace emul
