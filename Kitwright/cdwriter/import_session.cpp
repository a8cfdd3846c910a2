// Reading an earlier session's Joliet tree back into the image tree, so a
// further session can carry its files over.

#include "Kitwright/cdwriter/burner.h"
#include "Kitwright/cdwriter/mmc_commands.h"

namespace cdw {

int CMCDBurner::ImportSession(int session, const std::string& image_path) { return 0; }

}  // namespace cdw
