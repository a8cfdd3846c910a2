/*
 * Carries position changes from the server to the windows. OnChanged takes the pending bits as an
 * axis mask, formats those axes and hands copies of the texts over; the widgets get queued calls,
 * the emulation screen a direct send. The pending bits are guarded by lock_, the window pointers
 * by windowsLock_, so windows can be set or withdrawn while the thread runs.
 */
#include "control/panels/position/pos_view_client.h"

#include <QMetaObject>

#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/services/language/ini_file.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

void translate_suffix(shell::INIFile& ini, std::string& suffix) {
    std::string text = suffix;
    // The number field is sized for the default suffix lengths, so a longer or shorter unit would
    // shift the digits. The lookup works on a copy, which leaves the default in place when it is
    // not accepted.
    if (ini.Translate(text) && text.size() == suffix.size()) suffix = text;
}

}  // namespace

void translate_unit_suffixes(PosDisplayFormat& format) {
    // Reset to the defaults first, because these texts are also the lookup keys.
    format.inchSuffix = "in";
    format.mmSuffix = "mm";
    format.rotarySuffix = "deg";
    shell::INIFile ini;
    if (!ini.SetSection("DlgPositionsAll")) return;
    translate_suffix(ini, format.inchSuffix);
    translate_suffix(ini, format.mmSuffix);
    translate_suffix(ini, format.rotarySuffix);
}

CPosViewClient::CPosViewClient(const PosDisplayFormat& format) : texts_(format) {}

int CPosViewClient::OnAttach(int axisCount, const char* axisLetters, const void* p1, const void* p2, const void* p3,
                             const void* p4) {
    translate_unit_suffixes(texts_.Format());
    return CPosClient::OnAttach(axisCount, axisLetters, p1, p2, p3, p4);
}

uint8_t CPosViewClient::TakeMask() {
    std::lock_guard guard(lock_);
    // A change of units, offsets, active system or shift touches every axis.
    const uint8_t mask = (pending_ & 0x3F00u) ? 0xFF : static_cast<uint8_t>(pending_ & 0xFFu);
    pending_ = 0;
    return mask;
}

int CPosViewClient::OnChanged() {
    const uint8_t mask = TakeMask();
    if (mask == 0 || !server_) return 0;
    texts_.FormatReadout(mask, *server_);
    texts_.FormatTable(mask, *server_);
    HandOver(mask);
    return 0;
}

void CPosViewClient::HandOver(uint8_t mask) {
    const int axes = std::min<int>(texts_.Format().axisCount, kPosAxes);
    ReadoutUpdate readout;
    TableUpdate table;
    for (int a = 0; a < axes; ++a) {
        if (!(mask & (1u << a))) continue;
        readout.push_back({a, texts_.ReadoutRow(a), texts_.TakeChangedChars(a)});
        std::array<std::string, kPosColumns> row;
        // Grid cells are cut to 12 characters, while the block sent to the emulation screen keeps
        // the full text of up to 15.
        for (int k = 0; k < kPosColumns; ++k) row[k] = texts_.TableText(a, k).substr(0, kGridCellChars);
        table.push_back({a, row});
    }
    QPointer<QObject> emulation;
    {
        // Held while the calls are posted: once Detach has returned, no new call can name a
        // window. Qt drops calls still queued for a widget when that widget is destroyed.
        std::lock_guard guard(windowsLock_);
        if (readout_) {
            CWndPosView* view = readout_;
            QMetaObject::invokeMethod(
                view, [view, readout] { view->ApplyReadout(readout); }, Qt::QueuedConnection);
        }
        if (table_) {
            CWndPosAll* grid = table_;
            QMetaObject::invokeMethod(
                grid, [grid, table] { grid->ApplyRows(table); }, Qt::QueuedConnection);
        }
        // Copied so that the send runs without the lock; a receiver that called SetEmulationScreen
        // or Detach would otherwise wait on it.
        emulation = emulation_;
    }
    // The emulated control copies the block before the send returns.
    if (emulation) {
        const PositionsBlock block = texts_.TableBlock();
        ui::send_window_message(emulation, ui::UWM_POSITIONS_TEXT, 0, reinterpret_cast<ui::LParam>(block.data()));
    }
}

void CPosViewClient::SetWindows(CWndPosView* readout, CWndPosAll* table) {
    std::lock_guard guard(windowsLock_);
    readout_ = readout;
    table_ = table;
}

void CPosViewClient::SetEmulationScreen(QObject* screen) {
    std::lock_guard guard(windowsLock_);
    emulation_ = screen;
}

// The pointers are cleared before MarkDead, since from then on the server may delete this object
// and no member may be touched.
void CPosViewClient::Detach() {
    {
        std::lock_guard guard(windowsLock_);
        readout_ = nullptr;
        table_ = nullptr;
        emulation_ = nullptr;
    }
    MarkDead();
}
