#include "control/backends/nextmove/backend/nm_changer_link.h"

namespace nextmove {

NmChangerLink::NmChangerLink(CNM* device) : device_(device) { set_nextmove_changer_link(this); }

NmChangerLink::~NmChangerLink() {
    // Another device may have connected since: only our own link is removed.
    if (nextmove_changer_link() == this)
        set_nextmove_changer_link(nullptr);
}

}  // namespace nextmove
