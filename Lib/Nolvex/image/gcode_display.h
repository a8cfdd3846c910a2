#pragma once
// The code a G-code system shows for an internal code: the modal-code string
// of either build and the host's letter items show codes this way.

namespace nolvex {

int DisplayCode(int system, int code);

}  // namespace nolvex
