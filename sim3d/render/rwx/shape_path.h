// The model search path: ';'-separated folders, looked through in order;
// names match without case, as the Windows-made model and scene files
// expect.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rwl {

// The model file a name stands for: an absolute name as it is; a relative
// one in `besides` first (the folder of the model that names it, when
// given), then in each folder of the search path, then in the current
// folder. Only regular files are found.
std::optional<std::filesystem::path> findShapeFile(std::string_view name,
                                                   const std::filesystem::path* besides = nullptr);

}  // namespace rwl
