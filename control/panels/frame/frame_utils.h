#pragma once
// Small utilities several windows share: the edition flag, whether the 3D
// machine window is open, the program's version text, an integer power and
// a folder browser.

#include <functional>
#include <string>

class QWidget;

// The application's edition flag: 1 in the edition with the 3D machine.
// Set once at start-up by the application object.
void set_motion_edition(int edition);
int is_motion_edition();

// 1 when the 3D machine model exists and its window is live. The 3D view
// installs the query when it comes; without one the answer is 0.
void set_sim_window_query(std::function<bool()> query);
int is_sim_window_open();

// x to the power n by repeated squaring; a negative n gives 1 / x^-n.
double integer_power(double x, int n);

// The numbers of the program's version ("1.0.0.0" becomes "1.0.0.0"): the
// first written "%d", each further one appended as ".%d"; empty when the
// version is unknown. The version is the application's version text.
std::string get_app_version_string();
// The same for a given version text (any separators between the numbers).
std::string format_version_numbers(const std::string& versionText);

// Lets the operator choose a folder, starting at `path`. 1 with the chosen
// folder (ending with '/') in `path`; 0 (path unchanged) on Cancel.
int browse_for_folder(std::string& path, QWidget* owner, const std::string& title);
