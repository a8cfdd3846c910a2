/*
 * Writes a package's manifest, giving each moment twice: as local text for people and as a file
 * time that does not depend on the time zone. The disk date is written separately, after the
 * manifest itself.
 */
#include "Kitwright/package/package_manifest.h"

#include <ctime>

#include "Kitwright/package/descriptor_names.h"
#include "platform/profile/profile.h"

namespace kitwright {
namespace {

// Seconds from 1 January 1601 to 1 January 1970.
constexpr int64_t kFileTimeEpochOffset = 11644473600;
constexpr int64_t kFileTimeStepsPerSecond = 10000000;

}  // namespace

// One second after the start of 1970 gives 10000000 + 116444736000000000 = 116444736010000000.
int64_t to_file_time(WallTime time) {
    const auto steps =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(time.time_since_epoch());
    return steps.count() + kFileTimeEpochOffset * kFileTimeStepsPerSecond;
}

std::string format_manifest_date(WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The format yields 17 characters and a terminator, well within the buffer.
    char text[32];
    std::strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &local);
    return text;
}

bool write_manifest(const std::string& path, const ManifestContent& content) {
    std::vector<platform::ProfileEdit> edits{
        {"Details", "SN", content.serial_number},
        {"Details", "CreateDate", format_manifest_date(content.created)},
        {"Details", "Platform", content.platform},
        {"Details", "CreateTime64", std::to_string(to_file_time(content.created))},
        {"Files", "Count", std::to_string(content.files.size())},
    };
    for (std::size_t i = 0; i < content.files.size(); ++i) {
        edits.push_back({"Files", numbered_name("File", i), content.files[i].name});
        // A description shares its file's number and is left out when empty, so Desc numbers may
        // have gaps: two files under one heading give File0, Desc0 and File1, with Count 2.
        if (!content.files[i].desc.empty()) edits.push_back({"Files", numbered_name("Desc", i), content.files[i].desc});
    }
    return platform::write_private_profile_batch(edits, path);
}

bool write_manifest_disk_date(const std::string& path, WallTime written) {
    return platform::write_private_profile_batch(
        {{"Details", "LastConfigDiskDate", format_manifest_date(written)},
         {"Details", "LastConfigDiskTime64", std::to_string(to_file_time(written))}},
        path);
}

}  // namespace kitwright
