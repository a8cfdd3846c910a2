/*
 * Reads and edits INI-style profile files with the calling rules of the Windows private profile
 * functions. Reads go through read_document() to load(), which returns a parsed document from a
 * process-wide cache as long as the file's stamp is unchanged. Writes copy that document, edit the
 * copy and replace the file, one at a time under g_write_mutex. A ProfileReadBatch makes its
 * thread read each file name once and reuse the result until the batch ends or the thread writes.
 */
#include "platform/profile/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/files/files.h"
#include "platform/profile/profile_document.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

using detail::ProfileDocument;
using detail::ProfileLine;

// ---- cache of parsed files --------------------------------------------------

struct FileStamp {
    // Device and inode reveal a file replaced by another of the same name. The change time catches
    // edits after which the modification time was set back.
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The document is const and shared: a reader may go on using it after the entry has been replaced
// or the cache cleared.
struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const ProfileDocument> doc;
};

// Counts files, not bytes. A new file arriving at a full cache empties it completely; updating a
// file already in it does not.
constexpr std::size_t kCacheLimit = 64;

std::mutex g_cache_mutex;
std::unordered_map<std::string, CacheEntry> g_cache;
// Taken before g_cache_mutex, which load() and cache_store() lock while a write is under way.
// Taking them in the opposite order elsewhere could deadlock.
std::mutex g_write_mutex;  // serialises read-modify-write cycles of this process

// `error` is written only on failure. Folders are refused here with EISDIR, before anyone tries to
// read them.
bool stamp_of(const fs::path& path, FileStamp& stamp, int& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = errno;
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
        return false;
    }
    stamp.dev = st.st_dev;
    stamp.ino = st.st_ino;
    stamp.size = st.st_size;
    // Seconds and nanoseconds in one number: 2 s and 5 ns become 2000000005.
    stamp.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return true;
}

// File times have a coarse granularity (a few milliseconds): a file changed in
// place twice within one tick, with the same size, keeps its stamp. Like git's
// "racy" rule, a file whose stamp is that recent is not cached; it is simply
// read again next time.
constexpr long long kRacyWindowNs = 200'000'000;  // 200 ms

bool racy(const FileStamp& stamp) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    // A file changed 150 ms ago is racy, one changed 300 ms ago is not. A time in the future gives
    // a negative difference and so counts as racy too.
    return now_ns - stamp.mtime_ns < kRacyWindowNs || now_ns - stamp.ctime_ns < kRacyWindowNs;
}

void cache_store(const std::string& key, const FileStamp& stamp, std::shared_ptr<const ProfileDocument> doc) {
    std::lock_guard lock(g_cache_mutex);
    if (racy(stamp)) {
        // An older entry must go as well, because its stamp might equal that of the newer content.
        g_cache.erase(key);
        return;
    }
    if (g_cache.size() >= kCacheLimit && g_cache.find(key) == g_cache.end()) g_cache.clear();
    g_cache[key] = CacheEntry{stamp, std::move(doc)};
}

// The parsed file at `path` (already resolved), or null with `error` set
// (ENOENT for a missing file).
std::shared_ptr<const ProfileDocument> load(const fs::path& path, int& error) {
    error = 0;
    FileStamp stamp;
    if (!stamp_of(path, stamp, error)) return nullptr;
    const std::string key = path.string();
    {
        // Held for the lookup only, so a slow read does not hold up other threads. Two threads may
        // therefore parse the same file at once; the later store wins.
        std::lock_guard lock(g_cache_mutex);
        auto it = g_cache.find(key);
        if (it != g_cache.end() && it->second.stamp == stamp) return it->second.doc;
    }
    std::string bytes;
    std::error_code ec;
    if (!read_file(path, bytes, &ec)) {
        error = ec.value();
        return nullptr;
    }
    auto doc = std::make_shared<const ProfileDocument>(ProfileDocument::parse(bytes));
    // Only cache when the file did not change while it was read.
    FileStamp after;
    int ignored = 0;
    // The second stamp must match the first, and the size must equal the bytes read. Otherwise
    // this caller still gets the document, but later reads start afresh.
    if (stamp_of(path, after, ignored) && after == stamp && static_cast<std::size_t>(stamp.size) == bytes.size())
        cache_store(key, stamp, doc);
    return doc;
}

// ---- read batches ----------------------------------------------------------

// The files a batch on this thread has read, by the name asked for: the
// document (null when missing) and the error of its first read.
struct BatchEntry {
    std::shared_ptr<const ProfileDocument> doc;
    int error = 0;
};
using ReadBatch = std::unordered_map<std::string, BatchEntry>;
// Points into the ProfileReadBatch that opened the batch, or is null when none is open. Being per
// thread, it needs no lock.
thread_local ReadBatch* t_batch = nullptr;

// The parsed file for a read: resolved and stamped at each read, or once per
// batch while this thread has one open.
std::shared_ptr<const ProfileDocument> read_document(const fs::path& file, int& error) {
    if (!t_batch) return load(resolve_path_nocase(file), error);
    // The key is the name as asked for, before its case is resolved, so two spellings of one file
    // are read separately. A failed read is remembered too: a file missing at first stays missing
    // for the rest of the batch.
    const auto [entry, added] = t_batch->try_emplace(file.string());
    if (added) entry->second.doc = load(resolve_path_nocase(file), entry->second.error);
    error = entry->second.error;
    return entry->second.doc;
}

// Removes one matching outer pair: "'a'" in double quotes becomes 'a' with its single quotes left.
// The size test keeps a lone quote character from being taken as both ends.
std::string strip_quotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Drops trailing blanks from the default, then cuts it to leave room for a terminating NUL.
// `buffer_size` must be at least 1, or the subtraction wraps round.
std::string default_text(ProfileText def, std::size_t buffer_size) {
    std::string_view text = def.view();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string out(text);
    if (out.size() > buffer_size - 1) out.resize(buffer_size - 1);
    return out;
}

// "a\0b\0\0", cut as Windows cuts a listing that does not fit.
std::string make_listing(const std::vector<std::string_view>& names, std::size_t buffer_size) {
    std::string out;
    for (std::string_view name : names) {
        out += name;
        out += '\0';
    }
    out += '\0';
    if (out.size() <= buffer_size) return out;
    // Too small for any name and its two closing NULs, so only NULs are returned.
    if (buffer_size < 2) return std::string(buffer_size, '\0');
    // For "ab" and "cd" the full list takes 7 bytes. With a size of 6 the first 4 are kept,
    // "ab\0c", and two NULs follow, so the last name comes out shortened to "c".
    out.resize(buffer_size - 2);
    out += std::string(2, '\0');
    return out;
}

std::string cut_at_line_break(std::string_view value) {
    // A line break inside a value would start a new line in the file, so "a\nb" is stored as "a".
    const std::size_t at = value.find_first_of("\r\n");
    return std::string(at == std::string_view::npos ? value : value.substr(0, at));
}

// Reads the file, lets `edit` change the parsed document, and writes it back
// atomically when it changed (once more after clearing a read-only mark when
// `retry_read_only`).
template <class Edit>
int rewrite_document(const fs::path& file, bool retry_read_only, Edit&& edit) {
    // Held from the read to the write; otherwise two threads could start from the same content and
    // the later write would lose the earlier edit.
    std::lock_guard write_lock(g_write_mutex);
    if (t_batch) t_batch->clear();  // this thread's later reads see what it writes
    const fs::path path = resolve_path_nocase(file);
    int error = 0;
    std::shared_ptr<const ProfileDocument> current = load(path, error);
    // A missing file counts as an empty document, which lets a write create it. Any other error
    // stops here, so a file that could not be read is not overwritten.
    if (!current && error != ENOENT) return error;

    // A copy, because the loaded document may be in the cache and in use by other threads.
    ProfileDocument doc = current ? *current : ProfileDocument();
    // `edit` returns whether it changed anything. If not, the call succeeds without touching the
    // file.
    if (!edit(doc)) return 0;

    const std::string bytes = doc.serialize();
    std::error_code written = atomic_write_file(path, bytes);
    if (written && retry_read_only && is_read_only(path) && clear_read_only(path))
        written = atomic_write_file(path, bytes);
    if (written) return written.value();

    FileStamp stamp;
    int ignored = 0;
    // cache_store() applies the racy rule here as well: with a very recent stamp it drops the old
    // entry instead of keeping the new document.
    if (stamp_of(path, stamp, ignored))
        cache_store(path.string(), stamp, std::make_shared<const ProfileDocument>(std::move(doc)));
    return 0;
}

// Turns an errno value into the bool result. A given `ec` is cleared on success, so no earlier
// error remains in it.
bool report_error(int e, std::error_code* ec) {
    if (ec) *ec = e ? std::error_code(e, std::generic_category()) : std::error_code();
    return e == 0;
}

bool write_impl(ProfileText section, ProfileText key, ProfileText value, const fs::path& file, std::error_code* ec,
                bool retry_read_only) {
    // With all three null the call succeeds and does nothing; a null section with a key or value
    // is an invalid request.
    if (section.is_null()) return report_error((key.is_null() && value.is_null()) ? 0 : EINVAL, ec);
    if (file.empty()) return report_error(EINVAL, ec);
    return report_error(rewrite_document(file, retry_read_only,
                                         [&](ProfileDocument& doc) {
                                             // The order matters: a null key removes the whole
                                             // section whatever `value` holds, and only then does
                                             // a null value mean removing one key.
                                             if (key.is_null()) return doc.delete_section(section.view());
                                             if (value.is_null()) return doc.delete_key(section.view(), key.view());
                                             return doc.set_value(section.view(), key.view(),
                                                                  cut_at_line_break(value.view()));
                                         }),
                        ec);
}

}  // namespace

std::string get_private_profile_string(ProfileText section, ProfileText key, ProfileText default_value,
                                       const fs::path& file, std::size_t buffer_size) {
    // Also protects the `buffer_size - 1` used below and in default_text() from wrapping round.
    if (buffer_size == 0) return {};
    int error = 0;
    std::shared_ptr<const ProfileDocument> doc = file.empty() ? nullptr : read_document(file, error);
    if (!doc) return default_text(default_value, buffer_size);
    const auto& lines = doc->lines();

    if (section.is_null()) {
        // The views point into the document, which `doc` keeps alive until make_listing() has
        // copied them.
        std::vector<std::string_view> names;
        for (const ProfileLine& line : lines)
            if (line.kind == ProfileLine::Kind::section) names.push_back(line.name);
        return make_listing(names, buffer_size);
    }
    const std::size_t header = doc->find_section(section.view());
    if (header == ProfileDocument::npos) return default_text(default_value, buffer_size);

    if (key.is_null()) {
        std::vector<std::string_view> names;
        const std::size_t end = doc->section_end(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == ProfileLine::Kind::entry) names.push_back(lines[i].name);
        // A section without entries gives the default, unlike a file without sections, which gives
        // an empty listing.
        if (names.empty()) return default_text(default_value, buffer_size);
        return make_listing(names, buffer_size);
    }
    const std::size_t at = doc->find_key(header, key.view());
    // A key that stands without a value is treated as if it were missing.
    if (at == ProfileDocument::npos || !lines[at].has_value) return default_text(default_value, buffer_size);
    // Quotes go before the cut, so they use up no room: "abcd" in quotes with a size of 4 gives
    // abc.
    std::string value = strip_quotes(lines[at].value);
    if (value.size() > buffer_size - 1) value.resize(buffer_size - 1);
    return value;
}

// Unlike the string call, this keeps surrounding quotes, has no length limit and tells a missing
// value from an empty one.
std::optional<std::string> get_private_profile_raw(std::string_view section, std::string_view key,
                                                   const fs::path& file) {
    if (file.empty()) return std::nullopt;
    int error = 0;
    std::shared_ptr<const ProfileDocument> doc = read_document(file, error);
    if (!doc) return std::nullopt;
    const std::size_t header = doc->find_section(section);
    if (header == ProfileDocument::npos) return std::nullopt;
    const std::size_t at = doc->find_key(header, key);
    if (at == ProfileDocument::npos || !doc->lines()[at].has_value) return std::nullopt;
    return doc->lines()[at].value;
}

int get_private_profile_int(ProfileText section, ProfileText key, int default_value, const fs::path& file) {
    if (section.is_null() || key.is_null()) return default_value;
    static constexpr char kMissing[] = "\x01missing\x01";
    // The marker passed as default shows whether the key was found. It ends in a non-blank
    // character, so default_text() does not trim it.
    const std::string text = get_private_profile_string(section, key, kMissing, file);
    if (text == kMissing) return default_value;
    // strtol reads the leading digits: "12abc" gives 12, while "abc" or an empty value gives 0 and
    // not the default.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool write_private_profile_string(ProfileText section, ProfileText key, ProfileText value, const fs::path& file,
                                  std::error_code* ec) {
    return write_impl(section, key, value, file, ec, true);
}

bool write_private_profile_string_once(ProfileText section, ProfileText key, ProfileText value, const fs::path& file,
                                       std::error_code* ec) {
    // Makes a single attempt: a read-only file is reported as an error and its mark is left alone.
    return write_impl(section, key, value, file, ec, false);
}

bool write_private_profile_batch(const std::vector<ProfileEdit>& edits, const fs::path& file, std::error_code* ec) {
    if (file.empty()) return report_error(EINVAL, ec);
    return report_error(rewrite_document(file, true,
                                         [&](ProfileDocument& doc) {
                                             bool changed = false;
                                             // Edits apply in order to one copy, so later ones see
                                             // the earlier ones, and a single write stores them
                                             // all. `|=` does not short-circuit, so every edit
                                             // runs even after one has changed something.
                                             for (const ProfileEdit& e : edits) {
                                                 if (!e.key)
                                                     changed |= doc.delete_section(e.section);
                                                 else if (!e.value)
                                                     changed |= doc.delete_key(e.section, *e.key);
                                                 else
                                                     changed |=
                                                         doc.set_value(e.section, *e.key, cut_at_line_break(*e.value));
                                             }
                                             return changed;
                                         }),
                        ec);
}

std::vector<std::string> get_profile_section_names(const fs::path& file) {
    // The largest possible size means the listing is never cut. A file that cannot be read gives
    // the empty default and so an empty vector.
    return split_profile_list(get_private_profile_string(nullptr, nullptr, "", file, static_cast<std::size_t>(-1)));
}

std::vector<std::string> get_profile_key_names(std::string_view section, const fs::path& file) {
    return split_profile_list(get_private_profile_string(section, nullptr, "", file, static_cast<std::size_t>(-1)));
}

bool profile_has_section(std::string_view section, const fs::path& file) {
    if (file.empty()) return false;
    int error = 0;
    auto doc = read_document(file, error);
    return doc && doc->find_section(section) != ProfileDocument::npos;
}

std::vector<std::string> split_profile_list(std::string_view list) {
    std::vector<std::string> names;
    // An empty name marks the end, so a lone NUL gives no names.
    while (!list.empty() && list.front() != '\0') {
        const std::size_t end = list.find('\0');
        names.emplace_back(list.substr(0, end));
        // The last name may lack its NUL; it is still taken.
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return names;
}

struct ProfileReadBatch::Reads {
    ReadBatch files;
};

ProfileReadBatch::ProfileReadBatch() {
    // reads_ stays null in a nested batch, so its destructor leaves the outer one open.
    if (t_batch) return;  // the outer batch goes on
    reads_ = std::make_unique<Reads>();
    t_batch = &reads_->files;
}

ProfileReadBatch::~ProfileReadBatch() {
    // The pointer is cleared before reads_ frees the map it refers to. t_batch is per thread, so a
    // batch must end on the thread that began it.
    if (reads_ && t_batch == &reads_->files) t_batch = nullptr;
}

void profile_cache_clear() {
    std::lock_guard lock(g_cache_mutex);
    // Open batches hold their own references and go on returning the documents they have already
    // read.
    g_cache.clear();
}

}  // namespace platform
