#pragma once
// The rights of the running process: whether it may write where the
// utility writes, starting programs elevated or as the standard user, and
// the local accounts. Kitwright and Kitloader call check_admin_rights first
// thing; the rest is carried for them and called by none.
//
// There is no token elevation here. "Administrator rights" means what the
// utility needs them for: write access to every folder it writes. Checking
// for an effective uid 0 instead would send a utility started with sudo to
// root's own data folder rather than the operator's.

#include <string>
#include <vector>

namespace kitwright {

using HRESULT = long;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);

// Token elevation types.
enum ElevationType : int { kElevationDefault = 1, kElevationFull = 2, kElevationLimited = 3 };

// The warning text both packaging utilities show.
extern const char* const kElevationWarning;

// Starts `file` without a shell: an executable file with `parameters` split
// into words (double quotes group them), any other file with the desktop's
// opener. `verb` "runas" starts it through pkexec; any other verb (or none)
// is the default. `folder` (may be empty) is the new process's current
// folder. True when the program was started.
bool shell_execute_file(void* owner, const char* verb, const std::string& file, const std::string& parameters,
                        const std::string& folder);
bool run_elevated(void* owner, const std::string& file, const std::string& parameters, const std::string& folder);

// Always true: the rights model below is the one every supported system has.
bool is_vista_or_later();

HRESULT get_elevation_type(int* type);
// S_OK when the process runs as root, S_FALSE when not; `elevated` (may be
// null) 1 or 0.
HRESULT is_process_elevated(int* elevated);
// The process runs as root or belongs to an administrators' group ("sudo",
// "wheel", "admin").
bool is_admin_group_member();

// True when the process may write every one of `folders` (a missing folder
// counts when the nearest existing folder above it may be written). On
// false with `show_warning`, one warning box with `text` and `caption`.
bool check_admin_rights(const std::string& caption, const std::string& text, bool show_warning,
                        const std::vector<std::string>& folders);

// Starts `file` with the invoking user's rights: as it is when the process
// is not root, else in a child that drops to SUDO_UID/PKEXEC_UID (and that
// user's groups and environment, below) before it starts. True when started.
bool run_as_standard_user(void* owner, const std::string& file, const char* parameters, const char* folder);

// The environment a program started for the account `name` (home folder
// `home`, user id `uid`) takes over from root's: HOME, USER and LOGNAME are
// the account's, and the per-user XDG folders (XDG_RUNTIME_DIR, XDG_*_HOME)
// go unless they are that account's own, so the program neither writes into
// root's folders nor finds root's session.
std::vector<std::string> standard_user_environment(const std::vector<std::string>& environment, const std::string& name,
                                                   const std::string& home, unsigned uid);

// The names of the normal local accounts (login shells, user id range of
// the system's login rules); their count.
int enum_user_names(std::vector<std::string>& names);

// The words of a parameter text as Windows splits them: blanks separate,
// double quotes group.
std::vector<std::string> split_parameters(const std::string& parameters);

}  // namespace kitwright
