/*
 * Handles files for code that brings Windows paths to a case-sensitive POSIX system. Backslashes
 * are turned, then walk_nocase matches the path against the disk one folder at a time; a small
 * cache under a mutex spares repeated walks for missing names. Existence and the read-only state
 * come from plain stat calls. Whole files are written to a temporary that is renamed over the
 * target, so readers see the old content or the new. A hook, under its own mutex, lets tests
 * interrupt a write just before the rename.
 */
#include "platform/files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "platform/files/files_testing.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

char ascii_lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::error_code errno_code(int e) { return std::error_code(e, std::generic_category()); }

// Looks up `name` inside `folder` ("" = current directory). Exact name first,
// then the lexicographically first name equal without case. The folder is
// read name by name with no path made per entry: a name that is missing from
// a big folder (a model's texture, an overrides file) costs one pass over its
// names, not an allocation for each.
std::optional<std::string> find_entry_nocase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    const fs::path exact = folder / name;
    // symlink_status does not follow a link, so a dangling link counts as an existing name.
    if (fs::exists(fs::symlink_status(exact, ec))) return name;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == ".." || !equals_nocase(candidate, name)) continue;
        // readdir gives names in no fixed order; keeping the smallest makes the answer stable
        // when, say, "Data" and "data" both match "DATA".
        if (!best || candidate < *best) best = std::string(candidate);
    }
    return best;
}

// Shared walk of find_path_nocase (strict) and resolve_path_nocase (best effort).
std::optional<fs::path> walk_nocase(const fs::path& path, bool strict) {
    fs::path result = path.root_path();
    bool missing = false;
    for (const fs::path& part : path.relative_path()) {
        const std::string name = part.string();
        // Once a part is missing nothing below it can be looked up, so the rest is appended as
        // given. With only "/srv/data" on disk, "/srv/Data/New/a.txt" becomes
        // "/srv/data/New/a.txt".
        if (missing || name.empty() || name == "." || name == "..") {
            result /= part;
            continue;
        }
        if (auto found = find_entry_nocase(result, name)) {
            result /= *found;
        } else if (strict) {
            return std::nullopt;
        } else {
            missing = true;
            result /= part;
        }
    }
    return result;
}

std::mutex g_hook_mutex;
std::function<testing::BeforeRename(const fs::path&, const fs::path&)> g_before_rename;

testing::BeforeRename run_before_rename_hook(const fs::path& temp, const fs::path& target) {
    std::function<testing::BeforeRename(const fs::path&, const fs::path&)> hook;
    {
        std::lock_guard lock(g_hook_mutex);
        // The hook is copied under the lock and called outside it, so a hook that replaces itself
        // does not deadlock.
        hook = g_before_rename;
    }
    return hook ? hook(temp, target) : testing::BeforeRename::proceed;
}

std::string random_suffix() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 gen(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() << 16)));
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    // The shared counter helps to tell apart threads whose generators got the same seed. A clash
    // does no harm: O_EXCL in atomic_write_file refuses a name that is taken.
    unsigned mix = gen() ^ counter.fetch_add(1);
    for (int i = 0; i < 6; ++i) {
        s += kChars[(mix ^ gen()) % 36];
        mix >>= 5;
    }
    return s;
}

// Writes every byte, retrying on EINTR and short writes.
bool write_all(int fd, std::string_view bytes, int& error) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself last through a crash: syncing the file saves its content, but its name
// is kept in the folder.
void fsync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);  // some file systems refuse fsync on folders; the rename is done
    ::close(fd);
}

}  // namespace

// ---- names and separators -------------------------------------------------

std::string from_windows_path(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string add_trailing_separator(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool has_trailing_separator(std::string_view path) { return !path.empty() && path.back() == '/'; }

// Only ASCII letters are folded; the bytes of other letters must match exactly.
bool equals_nocase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// ---- comparing paths ---------------------------------------------------------

namespace {

// The absolute, lexically normal form, without a trailing separator.
fs::path comparable_form(const fs::path& path) {
    std::error_code ec;
    fs::path normal = fs::absolute(path, ec).lexically_normal();
    if (ec) normal = path.lexically_normal();
    // "/a/b/" ends in an empty file name, so its parent "/a/b" is taken; the root "/" has no
    // relative part and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
    return normal;
}

}  // namespace

bool same_file_path(const fs::path& a, const fs::path& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // equivalent() sees through symbolic and hard links but needs files that exist; paths to
    // something not yet written are compared by their text below.
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return comparable_form(a) == comparable_form(b);
}

bool path_within_folder(const fs::path& path, const fs::path& folder) {
    if (path.empty() || folder.empty()) return false;
    std::error_code ec;
    fs::path inner = fs::weakly_canonical(fs::absolute(path, ec), ec);
    fs::path outer = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    if (!inner.has_filename()) inner = inner.parent_path();
    if (!outer.has_filename()) outer = outer.parent_path();
    auto at = inner.begin();
    // Compared part by part, not as text, so "/a/bc" is not within "/a/b". A folder counts as
    // within itself.
    for (const fs::path& part : outer) {
        if (at == inner.end() || *at != part) return false;
        ++at;
    }
    return true;
}

// ---- case-insensitive lookup ------------------------------------------------

std::optional<fs::path> find_path_nocase(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    return walk_nocase(path, true);
}

namespace {

// A name that does not exist yet (an overrides file never written) is asked
// for with every setting read. While its folder exists as given and is
// unchanged (same folder, same modification time), the walk would find the
// same answer: it is kept, so that such a read costs two stats, not a walk.
struct MissingName {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    fs::path resolved;
};

std::mutex g_missing_mutex;
constexpr std::size_t kMissingNamesKept = 256;

// Made on first use: a library's load-time settings read names before the
// library's own globals are constructed.
std::map<std::string, MissingName>& missing_names() {
    static std::map<std::string, MissingName> names;
    return names;
}

// The folder's identity is compared as well as its time, because a relative key such as "a.txt"
// means another folder once the working directory changes.
bool same_folder(const MissingName& m, const struct stat& st) {
    return m.device == st.st_dev && m.inode == st.st_ino && m.modified.tv_sec == st.st_mtim.tv_sec &&
           m.modified.tv_nsec == st.st_mtim.tv_nsec;
}

fs::path resolve_missing_name(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat st {};
    // Taken before the walk, so a folder whose time changes meanwhile is stored with the old one
    // and the next call walks again. If the folder does not exist as spelled, there is nothing to
    // check an entry against, and nothing is cached.
    if (::stat(folder.c_str(), &st) != 0) return *walk_nocase(path, false);
    const std::string key = path.string();
    {
        std::lock_guard lock(g_missing_mutex);
        const auto found = missing_names().find(key);
        if (found != missing_names().end() && same_folder(found->second, st)) return found->second.resolved;
    }
    // The lock is not held during the walk, so two threads may both walk for one name; the later
    // simply overwrites the entry. A walk that is not strict always returns a path.
    fs::path resolved = *walk_nocase(path, false);
    std::lock_guard lock(g_missing_mutex);
    std::map<std::string, MissingName>& names = missing_names();
    if (names.size() >= kMissingNamesKept) names.clear();
    names[key] = MissingName{st.st_dev, st.st_ino, st.st_mtim, resolved};
    return resolved;
}

}  // namespace

fs::path resolve_path_nocase(const fs::path& path) {
    if (path.empty()) return path;
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return path;  // the common case: one stat
    return resolve_missing_name(path);
}

fs::path resolve_windows_path(std::string_view text) { return resolve_path_nocase(fs::path(from_windows_path(text))); }

// ---- existence and attributes -----------------------------------------------

bool file_exists(const fs::path& path) {
    // stat follows links, so a dangling link does not exist here, although resolve_path_nocase
    // accepts it. A folder does count as existing.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool directory_exists(const fs::path& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool regular_file_exists(const fs::path& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_read_only(const fs::path& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool clear_read_only(const fs::path& path) {
    struct stat st {};
    // A file that is already writable gives false: true means that this call changed the mode.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0) return false;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool set_read_only(const fs::path& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    // Takes the write bit from owner, group and others, while clear_read_only gives it back to the
    // owner only: 0664 becomes 0444 and then 0644.
    return ::chmod(path.c_str(), st.st_mode & 07777 & ~mode_t{0222}) == 0;
}

// ---- folders ---------------------------------------------------------------

bool ensure_directory(const fs::path& path) {
    if (directory_exists(path)) return true;
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // EEXIST means that another process made the folder after the check above, or that something
    // else has the name; the second check tells these apart.
    return errno == EEXIST && directory_exists(path);
}

bool create_directory_path(const fs::path& path) {
    if (path.empty()) return false;
    if (ensure_directory(path)) return true;
    fs::path partial = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        if (part.empty()) continue;
        partial /= part;
        if (!ensure_directory(partial)) return false;
    }
    return directory_exists(path);
}

// ---- reading and writing whole files -----------------------------------------

bool read_file(const fs::path& path, std::string& out, std::error_code* ec) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (ec) *ec = errno_code(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (ec) *ec = errno_code(EISDIR);
        return false;
    }
    // Only a hint. The loop reads up to the end of the file, so one that reports size 0 but has
    // content, as under /proc, is still read whole.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close may overwrite errno.
            const int e = errno;
            ::close(fd);
            out.clear();
            if (ec) *ec = errno_code(e);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (ec) ec->clear();
    return true;
}

std::error_code atomic_write_file(const fs::path& given, std::string_view bytes, const AtomicWriteOptions& options) {
    if (given.empty() || !given.has_filename()) return errno_code(EINVAL);
    // A symbolic link is followed: the file it names is replaced, the link stays.
    fs::path path = given;
    std::error_code link_ec;
    if (fs::is_symlink(fs::symlink_status(given, link_ec))) {
        // Renaming onto the link's own path would replace the link, and the temporary has to lie
        // in the real file's folder for the rename to stay within one file system.
        path = fs::weakly_canonical(given, link_ec);
        if (link_ec) return link_ec;
    }
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (options.create_folders && !create_directory_path(folder)) return errno_code(errno ? errno : ENOENT);

    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    if (replacing) {
        if (S_ISDIR(old.st_mode)) return errno_code(EISDIR);
        // rename needs write access to the folder, not to the file, so a read-only file would be
        // replaced without complaint. The mode bit is tested too because access() lets root write
        // regardless of it.
        if (S_ISREG(old.st_mode) && options.respect_read_only &&
            ((old.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0))
            return errno_code(EACCES);
    }

    // The temporary name: hidden, beside the target, within NAME_MAX.
    std::string base = path.filename().string();
    // 200 bytes plus the dot, ".tmp-" and 6 random characters make 212, within the usual limit of
    // 255.
    if (base.size() > 200) base.resize(200);
    // A file kept from others (a password hash) is never readable by them,
    // not even as the temporary that replaces it.
    const mode_t createMode = replacing && S_ISREG(old.st_mode) ? (old.st_mode & 0666) : 0666;
    int fd = -1;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + base + ".tmp-" + random_suffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);  // umask applies
        // Only a taken name is worth another try with a new suffix.
        if (fd < 0 && errno != EEXIST) return errno_code(errno);
    }
    if (fd < 0) return errno_code(EEXIST);

    int error = 0;
    // Takes the error as an argument because close and unlink may overwrite errno.
    auto fail = [&](int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return errno_code(e);
    };
    if (!write_all(fd, bytes, error)) return fail(error);
    // The umask may have narrowed the mode given to open: with umask 022 a 0666 file starts as
    // 0644, so the old mode is set again here.
    if (replacing && S_ISREG(old.st_mode)) {
        (void)::fchmod(fd, old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);  // best effort (root editing a user's file)
    }
    // The data must reach the disk before the rename, or after a power cut the target's name could
    // stand for an empty or partial file.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    // Keeps fail() from closing the descriptor twice; its number may by then belong to a file that
    // another thread opened.
    fd = -1;
    if (closed != 0) return fail(errno);

    switch (run_before_rename_hook(temp, path)) {
    case testing::BeforeRename::proceed: break;
    case testing::BeforeRename::fail: return fail(EIO);
    // Leaves the temporary behind, as a process killed at this point would, whereas `fail` removes
    // it.
    case testing::BeforeRename::crash: return errno_code(EIO);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
    fsync_folder(folder);
    return {};
}

namespace testing {
// An empty function removes the hook, and writes then go straight on to the rename.
void set_before_rename_hook(std::function<BeforeRename(const fs::path&, const fs::path&)> hook) {
    std::lock_guard lock(g_hook_mutex);
    g_before_rename = std::move(hook);
}
}  // namespace testing

}  // namespace platform
