/*
 * Starts programs detached, with raised, unchanged or lowered rights, and answers questions about
 * the rights of the current account. The launching calls build an argument list with command_for
 * and pass it to spawn_detached, which does the forking; given an Identity, the child changes to
 * that account before exec. That Identity comes from invoking_user, which reads what sudo or
 * pkexec left in the environment. The queries go by the effective user id, the groups and the
 * password database, while check_admin_rights tests the folders themselves.
 */
#include "Kitwright/common/admin_rights.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "control/services/common/message_box.h"
#include "platform/files/writable.h"

namespace fs = std::filesystem;

namespace kitwright {

const char* const kElevationWarning =
    "To successfully complete this task, you should run the application with elevated privileges.\n Please close "
    "the application, right-click the application icon and choose \"Run as Administrator.\"";

namespace {

// Owns copies of the passwd fields, because getpwuid returns storage that a later call may
// overwrite.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::string name;
    std::string home;
};

// The pointers borrow from `words`, which must stay alive and unchanged until exec. The null at
// the end is how exec finds the end of the array.
std::vector<char*> pointers_to(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const auto& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> current_environment() {
    std::vector<std::string> variables;
    for (char** variable = environ; variable && *variable; ++variable) variables.emplace_back(*variable);
    return variables;
}

// Starts `argv` as a grandchild that init adopts, so nobody has to wait for
// it; the child reports a failed start through a pipe closed on exec. The
// argument and environment arrays are built before the fork: the child of
// a threaded process must not allocate.
bool spawn_detached(const std::vector<std::string>& argv, const std::string& folder,
                    const std::optional<Identity>& identity) {
    if (argv.empty()) return false;
    const std::vector<std::string> environment =
        identity ? standard_user_environment(current_environment(), identity->name, identity->home, identity->uid)
                 : current_environment();
    std::vector<char*> args = pointers_to(argv), variables = pointers_to(environment);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        // The middle process exits at once, which orphans the grandchild and keeps the parent's
        // waitpid short.
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        int error = 0;
        // The order is fixed: groups, then group id, then user id. Once setuid has given up root,
        // the process may no longer change its groups, so the program would keep root's.
        if (identity && (::initgroups(identity->name.c_str(), identity->gid) != 0 || ::setgid(identity->gid) != 0 ||
                         ::setuid(identity->uid) != 0))
            error = errno ? errno : EPERM;
        // Done after the change of user, so that the folder is entered with that user's rights.
        if (!error && !folder.empty() && ::chdir(folder.c_str()) != 0) error = errno;
        if (!error) {
            ::execvpe(args[0], args.data(), variables.data());
            error = errno;
        }
        [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int error = 0;
    // Blocks until the grandchild has either become the new program, which closes the pipe and
    // gives 0 bytes, or has written its error number. The parent's own write end has to be closed
    // first, or the end of the pipe would not show.
    const ssize_t n = ::read(report[0], &error, sizeof error);
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

bool is_executable_file(const std::string& file) {
    std::error_code ec;
    // The test for a regular file is needed because folders usually have the execute bit too.
    return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// A file that can be executed, or a name without a slash, which exec looks up in PATH, is run with
// its parameters. Any other path goes to xdg-open, and the parameters are dropped. With "runas",
// /usr/bin/tool and "a b" become pkexec /usr/bin/tool a b; a null verb adds nothing.
std::vector<std::string> command_for(const char* verb, const std::string& file, const std::string& parameters) {
    std::vector<std::string> argv;
    const bool elevated = verb && std::string(verb) == "runas";
    if (elevated) argv.push_back("pkexec");
    if (is_executable_file(file) || file.find('/') == std::string::npos) {
        argv.push_back(file);
        for (auto& word : split_parameters(parameters)) argv.push_back(std::move(word));
    } else {
        argv.push_back("xdg-open");
        argv.push_back(file);
    }
    return argv;
}

// The invoking user of a process started through sudo or pkexec.
std::optional<Identity> invoking_user() {
    // PKEXEC_UID is tried first. A variable that is unset, empty, not a number or without an
    // account passes the search on to the next one.
    for (const char* variable : {"PKEXEC_UID", "SUDO_UID"}) {
        const char* text = std::getenv(variable);
        if (!text || !*text) continue;
        char* end = nullptr;
        const unsigned long uid = std::strtoul(text, &end, 10);
        if (*end) continue;
        if (const passwd* entry = ::getpwuid(static_cast<uid_t>(uid)))
            return Identity{entry->pw_uid, entry->pw_gid, entry->pw_name, entry->pw_dir};
    }
    return std::nullopt;
}

// The first existing folder at or above `folder`.
fs::path nearest_existing(fs::path folder) {
    std::error_code ec;
    while (!folder.empty() && !fs::exists(folder, ec)) {
        const fs::path parent = folder.parent_path();
        // The parent of the root folder is the root itself, so this ends the climb. With only /opt
        // present, /opt/a/b gives /opt; a relative path with no existing part ends up empty.
        if (parent == folder) break;
        folder = parent;
    }
    return folder;
}

// UID_MIN and UID_MAX of /etc/login.defs (1000 and 60000 without it).
std::pair<unsigned long, unsigned long> normal_uid_range() {
    std::pair<unsigned long, unsigned long> range{1000, 60000};
    std::ifstream defs("/etc/login.defs");
    std::string line;
    while (std::getline(defs, line)) {
        std::istringstream words(line);
        std::string key;
        unsigned long value = 0;
        // Blank lines, comments and settings whose second word is not a number fail here and are
        // skipped. Each limit keeps its default if its own line is missing.
        if (!(words >> key >> value)) continue;
        if (key == "UID_MIN") range.first = value;
        if (key == "UID_MAX") range.second = value;
    }
    return range;
}

bool login_shell(const char* shell) {
    // A null or empty shell field counts as a login shell; only paths ending in /nologin or /false
    // are turned away.
    const std::string text = shell ? shell : "";
    return !text.ends_with("/nologin") && !text.ends_with("/false");
}

// The XDG variables that name one account's own folders.
bool per_user_xdg(const std::string& key) {
    return key == "XDG_RUNTIME_DIR" || (key.starts_with("XDG_") && key.ends_with("_HOME"));
}

bool inside(const std::string& path, const std::string& folder) {
    // The added slash keeps /home/ab from counting as inside /home/a. An empty folder contains
    // nothing.
    return !folder.empty() && (path == folder || path.starts_with(folder + "/"));
}

}  // namespace

std::vector<std::string> standard_user_environment(const std::vector<std::string>& environment, const std::string& name,
                                                   const std::string& home, unsigned uid) {
    // The account's runtime folder, such as /run/user/1000 for uid 1000.
    const std::string runtime = "/run/user/" + std::to_string(uid);
    std::vector<std::string> result;
    for (const auto& variable : environment) {
        const size_t equals = variable.find('=');
        // Without an equals sign the whole text is the key and the value is empty.
        const std::string key = variable.substr(0, equals);
        if (key == "HOME" || key == "USER" || key == "LOGNAME") continue;
        const std::string value = equals == std::string::npos ? "" : variable.substr(equals + 1);
        // Drops folders that belong to another account: for uid 1000, XDG_RUNTIME_DIR=/run/user/0
        // goes and /run/user/1000 stays. Otherwise the started program would look for its files in
        // root's folders.
        if (per_user_xdg(key) && !inside(value, home) && !inside(value, runtime)) continue;
        result.push_back(variable);
    }
    result.push_back("HOME=" + home);
    result.push_back("USER=" + name);
    result.push_back("LOGNAME=" + name);
    return result;
}

std::vector<std::string> split_parameters(const std::string& parameters) {
    std::vector<std::string> words;
    std::string word;
    // `any` records that a word has begun, even if it is still empty, so a pair of quotes yields
    // an empty word while runs of blanks yield none. The text a "b c" "" gives three words: a, b c
    // and an empty one. Quotes may also open inside a word, and an unclosed one runs to the end.
    bool quoted = false, any = false;
    for (const char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(std::move(word));
            // The word was moved from, so its content is unspecified until it is cleared.
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(std::move(word));
    return words;
}

// True means that the program was started, not that it has finished or succeeded. The owner is not
// used.
bool shell_execute_file(void*, const char* verb, const std::string& file, const std::string& parameters,
                        const std::string& folder) {
    if (file.empty()) return false;
    return spawn_detached(command_for(verb, file, parameters), folder, std::nullopt);
}

bool run_elevated(void* owner, const std::string& file, const std::string& parameters, const std::string& folder) {
    return shell_execute_file(owner, "runas", file, parameters, folder);
}

bool is_vista_or_later() { return true; }

// Reports full elevation only for root reached through sudo or pkexec from a known account. A
// plain root login and an ordinary user both get the default type.
HRESULT get_elevation_type(int* type) {
    if (!type) return E_FAIL;
    *type = ::geteuid() == 0 ? (invoking_user() ? kElevationFull : kElevationDefault) : kElevationDefault;
    return S_OK;
}

// S_FALSE is a success code too, so callers must compare the result with S_OK or S_FALSE rather
// than use SUCCEEDED. The pointer may be null.
HRESULT is_process_elevated(int* elevated) {
    const bool root = ::geteuid() == 0;
    if (elevated) *elevated = root ? 1 : 0;
    return root ? S_OK : S_FALSE;
}

bool is_admin_group_member() {
    if (::geteuid() == 0) return true;
    // The first call, with size 0, only asks for the number of groups; the second fills the array.
    const int count = ::getgroups(0, nullptr);
    if (count < 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (::getgroups(count, groups.data()) < 0) return false;
    // Membership in any one of these is enough; a group that doesn't exist on the system is
    // skipped.
    for (const char* name : {"sudo", "wheel", "admin"}) {
        const group* entry = ::getgrnam(name);
        if (!entry) continue;
        for (const gid_t gid : groups)
            if (gid == entry->gr_gid) return true;
    }
    return false;
}

// Judges by write access rather than by account. A folder that doesn't exist yet is judged by the
// nearest one above it, and an empty list is allowed. The warning is shown once, after all folders
// have been looked at.
bool check_admin_rights(const std::string& caption, const std::string& text, bool show_warning,
                        const std::vector<std::string>& folders) {
    bool allowed = true;
    for (const auto& folder : folders)
        if (!platform::folder_writable(nearest_existing(folder))) allowed = false;
    if (!allowed && show_warning)
        shell::show_message(caption.empty() ? text : caption + "\n\n" + text,
                            shell::MB_OK | shell::MB_ICONWARNING | shell::MB_SYSTEMMODAL);
    return allowed;
}

bool run_as_standard_user(void* owner, const std::string& file, const char* parameters, const char* folder) {
    // Without root there is nothing to give up, so the normal launch is used. As root the invoking
    // user must be known; if not, the call fails rather than start the program with root's rights.
    if (is_process_elevated(nullptr) == S_FALSE)
        return shell_execute_file(owner, nullptr, file, parameters ? parameters : "", folder ? folder : "");
    const std::optional<Identity> user = invoking_user();
    if (!user || file.empty()) return false;
    return spawn_detached(command_for(nullptr, file, parameters ? parameters : ""), folder ? folder : "", user);
}

// Replaces the caller's list and returns its length. Both ends of the id range count, so by
// default 1000 and 60000 are included, while system accounts and accounts without a login shell
// are left out.
int enum_user_names(std::vector<std::string>& names) {
    names.clear();
    const auto [low, high] = normal_uid_range();
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        if (entry->pw_uid >= low && entry->pw_uid <= high && login_shell(entry->pw_shell))
            names.emplace_back(entry->pw_name);
    }
    ::endpwent();
    return static_cast<int>(names.size());
}

}  // namespace kitwright
