#pragma once
// The archive manifest ("Manifest.ini") of a machine's package: when and for
// which machine it was made, and the list of its files.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kitwright {

using WallTime = std::chrono::system_clock::time_point;

struct ManifestFile {
    std::string name;  // archive-relative, backslashes for subfolders
    std::string desc;  // group heading of its first file, else empty
};

struct ManifestContent {
    std::string serial_number;
    std::string platform;
    WallTime created;
    std::vector<ManifestFile> files;
};

// A moment as a Windows file time: 100-nanosecond steps since 1 January 1601.
int64_t to_file_time(WallTime time);
// Local time as "%y/%m/%d %H:%M:%S".
std::string format_manifest_date(WallTime time);

// Writes [Details] SN, CreateDate, Platform, CreateTime64 and [Files] Count,
// "File%d" and "Desc%d" in one atomic write. True on success.
bool write_manifest(const std::string& path, const ManifestContent& content);

// [Details] LastConfigDiskDate and LastConfigDiskTime64, after a disk or CD
// was written from the archive.
bool write_manifest_disk_date(const std::string& path, WallTime written);

}  // namespace kitwright
