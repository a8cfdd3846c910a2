#pragma once
// What the NextMove table-mount changer needs of the NextMove device,
// without the tooling layer depending on the back-end: the back-end installs
// its link when the device connects and removes it when the device goes
// away. On the simulation back-end no link is needed.

class NextMoveChangerLink {
public:
    virtual ~NextMoveChangerLink() = default;
    // Switches an output through the device.
    virtual void SetOutput(int output, bool on) = 0;
    // A bit of the device's status image (140: the changer's cover is open).
    virtual bool IsStatusBitSet(int bit) const = 0;
};

// The link of the connected NextMove device, or null.
NextMoveChangerLink* nextmove_changer_link();
void set_nextmove_changer_link(NextMoveChangerLink* link);
