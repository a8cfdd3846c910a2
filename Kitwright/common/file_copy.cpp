/*
 * Copies regular files by way of a temporary file and a rename, and compares two files through
 * read-only memory maps. The single-file copies and the tree copy all end in copy_atomically;
 * copy_file_verified also compares the result with its source and shows a message when they
 * differ. report_last_error reads errno, so it has to follow the failed call directly, before
 * another system call can change the value.
 */
#include "Kitwright/common/file_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Kitwright/common/file_utils.h"
#include "control/services/common/message_box.h"
#include "control/services/folders/folder_walk.h"
#include "platform/log/safe_format.h"

namespace fs = std::filesystem;

namespace kitwright {
namespace {

// Closes a descriptor when the scope ends.
class Fd {
public:
    // Takes over the descriptor. A negative number from a failed open is accepted: it tests false
    // and is not closed.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// A read-only view of a whole file; empty files need no mapping.
class MappedFile {
public:
    // An early return leaves ok_ false, which compare_files reports as kCompareUnreadable; folders
    // and devices end there too, since only regular files pass.
    explicit MappedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        if (!fd_ || ::fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode)) return;
        size_ = static_cast<size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file counts as ok with a null data().
        if (size_ == 0) {
            ok_ = true;
            return;
        }
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
        if (data == MAP_FAILED) return;
        data_ = data;
        ok_ = true;
    }
    ~MappedFile() {
        if (data_) ::munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool ok() const { return ok_; }
    size_t size() const { return size_; }
    const void* data() const { return data_; }

private:
    Fd fd_;
    size_t size_ = 0;
    void* data_ = nullptr;
    bool ok_ = false;
};

bool copy_bytes(int from, int to) {
    for (;;) {
        // With null offsets the call moves both file positions on, so the next round continues
        // where this one stopped. A file of 2.5 GiB takes at least three calls of up to 1 GiB,
        // then one that returns 0.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        break;  // not supported between these files: copy by hand
    }
    // Part of the file may have been copied before the failure, so both positions go back to 0 and
    // the target is emptied.
    if (::lseek(from, 0, SEEK_SET) < 0 || ::lseek(to, 0, SEEK_SET) < 0 || ::ftruncate(to, 0) != 0) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take less than it was given. If 400000 of 1048576 bytes are taken, the next
        // write starts at 400000 with 648576 left; an interrupted one is repeated from the same
        // place.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) return false;
            if (w > 0) done += w;
        }
    }
}

// The new content goes to a temporary file beside the target that is
// renamed over it once complete, so a target is never half written. There is
// no flush to the disk per file: the source stays, so a crash costs only a
// repeat of the copy, and a flush per file makes a tree copy ten times slower.
bool copy_atomically(const std::string& source, const std::string& target) {
    Fd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!from || ::fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const fs::path to(target);
    // A target "/a/b.txt" gives "/a/.b.txt.tmp-XXXXXX", whose X's mkostemp replaces in place.
    // Staying in the target's folder keeps the rename within one file system.
    std::string temp = (to.parent_path() / ("." + to.filename().string() + ".tmp-XXXXXX")).string();
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (!out) return false;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    // mkostemp creates the file with mode 0600, so the source's permission bits are set here. The
    // times come after the content because writing would change the last-write time again.
    const bool written = copy_bytes(from.get(), out.get()) && ::fchmod(out.get(), info.st_mode & 07777) == 0 &&
                         ::futimens(out.get(), times) == 0;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        // unlink may overwrite errno, so the cause of the failure is kept across it.
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool copy_link(const fs::path& source, const fs::path& target, bool refuse_existing) {
    std::error_code ec;
    // symlink_status looks at the name itself, so a dangling link counts as existing. A folder
    // with content cannot be removed here; copy_symlink then fails on the taken name and the
    // result is false.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
        if (refuse_existing) return false;
        fs::remove(target, ec);
    }
    fs::copy_symlink(source, target, ec);
    return !ec;
}

}  // namespace

int compare_files(const std::string& a, const std::string& b) {
    const MappedFile first(a), second(b);
    if (!first.ok() || !second.ok()) return kCompareUnreadable;
    // Equal sizes keep memcmp within both maps, and files of 5 and 7 bytes are told apart without
    // reading a byte. Two empty files return before memcmp, as their data() is null.
    if (first.size() != second.size()) return kCompareSizeDiffers;
    if (first.size() == 0) return kCompareEqual;
    return std::memcmp(first.data(), second.data(), first.size()) == 0 ? kCompareEqual : kCompareBytesDiffer;
}

bool verify_copied_file(const std::string& source, const std::string& target) {
    if (compare_files(source, target) == kCompareEqual) return true;
    shell::show_message(
        platform::format_message("Error verifying file copied:\n->  %s\n\nRetry the operation.", {target}),
        shell::MB_OK | shell::MB_ICONERROR);
    return false;
}

bool copy_file_verified(const std::string& source, const std::string& target) {
    clear_read_only(target);
    if (!copy_atomically(source, target)) return false;
    if (!verify_copied_file(source, target)) return false;
    // The copy took over the source's permissions: one of mode 0444 gives a read-only target, made
    // writable only now.
    clear_read_only(target);
    return true;
}

bool copy_file_keeping_time(const std::string& source, const std::string& target, bool refuse_existing) {
    if (refuse_existing) {
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
            // Gives report_last_error a text to show, as no system call has failed here.
            errno = EEXIST;
            return false;
        }
    }
    return copy_atomically(source, target);
}

int copy_folder_tree(const std::string& source, const std::string& target, bool refuse_existing, bool subfolders) {
    if (source.empty()) return 1;
    std::vector<shell::FolderEntry> entries;
    // Listing comes before the target is made, so an unlistable source leaves no empty folder
    // behind.
    if (shell::list_folder(source, "*", entries)) return 1;
    if (!create_folder_path(target)) return 1;
    const fs::path to_folder(target);
    int result = 0;
    for (const auto& entry : entries) {
        const fs::path to = to_folder / entry.name;
        // Links are tested before folders, so a link to a folder is copied as a link and not
        // descended into.
        if (entry.is_link) {
            if (!copy_link(entry.path, to, refuse_existing)) result = 1;
        } else if (entry.is_folder) {
            // A folder passed over here does not count as a failure. The dot rule is for folders
            // only: ".git/" is skipped, while a file ".profile" is copied.
            if (subfolders && entry.name.front() != '.' &&
                copy_folder_tree(entry.path.string(), to.string(), refuse_existing, true) != 0)
                result = 1;
        } else if (!copy_file_keeping_time(entry.path.string(), to.string(), refuse_existing)) {
            result = 1;
        }
    }
    return result;
}

int report_last_error(int result, int* error) {
    if (result != 0) return result;
    // Read first, before the message box can change errno.
    const int code = errno;
    if (error) *error = code;
    if (code != 0) shell::show_message(std::strerror(code), shell::MB_OK | shell::MB_ICONERROR);
    return 0;
}

}  // namespace kitwright
