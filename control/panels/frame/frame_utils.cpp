/*
 * Keeps two pieces of program-wide state, the edition flag and a replaceable query about the 3D
 * window, and adds helpers for powers, version texts and choosing a folder that hold no state. The
 * flag is atomic and the query is guarded by a mutex, so both can be read from any thread. Until
 * something sets them, both answer 0.
 */
#include "control/panels/frame/frame_utils.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <atomic>
#include <cctype>
#include <mutex>

#include "ui/text/qt_strings.h"

namespace {

std::atomic<int> g_edition{0};

struct SimWindowQuery {
    std::mutex lock;
    std::function<bool()> query;
};

SimWindowQuery& sim_window_query() {
    static SimWindowQuery instance;
    return instance;
}

}  // namespace

void set_motion_edition(int edition) { g_edition = edition ? 1 : 0; }
int is_motion_edition() { return g_edition.load(); }

void set_sim_window_query(std::function<bool()> query) {
    std::lock_guard guard(sim_window_query().lock);
    sim_window_query().query = std::move(query);
}

int is_sim_window_open() {
    std::function<bool()> query;
    {
        std::lock_guard guard(sim_window_query().lock);
        // Copied under the lock but called after it is released, so a query that takes long or
        // installs another one cannot block or deadlock here.
        query = sim_window_query().query;
    }
    return query && query() ? 1 : 0;
}

double integer_power(double x, int n) {
    // Widened before negating, so that the most negative int has a positive twin.
    long long e = n;
    if (e < 0) {
        // For x = 0 this division gives infinity, which the tests expect of 0 to the power -1.
        x = 1.0 / x;
        e = -e;
    }
    double result = 1.0;
    // Walks the bits of e from the lowest while x becomes x, x^2, x^4 and so on. For 2^10, binary
    // 1010, the result takes 4 and then 256, giving 1024. With n = 0 the loop is skipped and the
    // result is 1, even for x = 0.
    while (e > 0) {
        if (e & 1) result *= x;
        x *= x;
        e >>= 1;
    }
    return result;
}

std::string format_version_numbers(const std::string& versionText) {
    std::string out;
    size_t i = 0;
    while (i < versionText.size()) {
        if (!std::isdigit(static_cast<unsigned char>(versionText[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < versionText.size() && std::isdigit(static_cast<unsigned char>(versionText[end]))) ++end;
        if (!out.empty()) out += '.';
        // Leading zeros go, as a number printed with "%d" has none.
        const size_t first = versionText.find_first_not_of('0', i);
        // A run of zeros alone finds no other digit before `end` and becomes a single "0"; "07"
        // becomes "7".
        out += (first == std::string::npos || first >= end) ? "0" : versionText.substr(first, end - first);
        i = end;
    }
    return out;
}

std::string get_app_version_string() {
    return format_version_numbers(ui::std_text(QCoreApplication::applicationVersion()));
}

int browse_for_folder(std::string& path, QWidget* owner, const std::string& title) {
    const QString chosen =
        QFileDialog::getExistingDirectory(owner, ui::qt_text(title), ui::qt_text(path), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return 0;
    path = ui::std_text(chosen);
    if (path.back() != '/') path += '/';
    return 1;
}
