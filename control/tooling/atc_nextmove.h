#pragma once
// What the changer kinds of the NextMove back-end ask of it alike: there the
// drawbar is switched through the device's changer link and the air and the
// spindle's rotation are inputs of the context. Other back-ends (the
// simulation among them) have no such link.

struct ControlContext;
class NextMoveChangerLink;

bool atc_on_nextmove(const ControlContext* ctx);
// The device's link on the NextMove back-end while the device is connected, else null.
NextMoveChangerLink* atc_nextmove_link(const ControlContext* ctx);
// Opens or clamps the drawbar through the link, the air blast between the two
// outputs; nothing without a link.
void atc_nextmove_switch_drawbar(const ControlContext* ctx, int open, int airBlastDelayMs);
// The NextMove machine's air sensor and spindle rotation sensor.
bool atc_nextmove_air_ok(const ControlContext* ctx);
bool atc_nextmove_spindle_turning(const ControlContext* ctx);
