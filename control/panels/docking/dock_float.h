#pragma once
// A docking bar that hosts exactly one panel. It docks at an edge of the
// main window or floats in a small frame of its own, and saves and restores
// its place under one key of section [FloatWindow] of the application
// profile: eleven numbers (panel rectangle, dock bar id, float rectangle,
// docked flag, visible flag).

#include <QDockWidget>
#include <QRect>
#include <filesystem>
#include <string>

class QMainWindow;
class QMenu;

// Ids of the main window's four dock bars (the edges).
enum DockBarId : int {
    DOCKBAR_TOP = 59419,
    DOCKBAR_LEFT = 59420,
    DOCKBAR_RIGHT = 59421,
    DOCKBAR_BOTTOM = 59422,
};

// Bar ids of the operator panels.
enum PanelBarId : int {
    BAR_ALL_POSITIONS = 59397,
    BAR_POSITION = 59400,
    BAR_MACHINE_INFO = 59401,
    BAR_VERIFICATION = 59402,
    BAR_JOG = 59403,
    BAR_OPERATOR_PANEL = 59404,
};

inline constexpr unsigned IDS_FLOAT_FRAME_ERROR = 2156;  // "Error creating frame in which to float the window"
inline constexpr unsigned IDS_FLOAT_HIDE = 2155;         // "&Hide"

Qt::DockWidgetArea dock_area_of_bar(int dockBarId, bool* known = nullptr);
int dock_bar_of_area(Qt::DockWidgetArea area);

// The saved state of one bar.
struct FloatWindowState {
    QRect child;
    int dockBar = 0;
    QRect floatRect;
    int docked = 1;
    int visible = 1;
};
std::string format_float_window_state(const FloatWindowState& s);
// False unless the text holds all eleven numbers.
bool parse_float_window_state(const std::string& text, FloatWindowState& out);

class CDockFloat : public QDockWidget {
    Q_OBJECT
public:
    explicit CDockFloat(QMainWindow* frame);

    // What every bar may do: move, float and close.
    static constexpr DockWidgetFeatures kBarFeatures = DockWidgetMovable | DockWidgetFloatable | DockWidgetClosable;

    virtual int CreateBar(QWidget* child, int barId, int floatStyle);
    virtual int ShowBar(bool show);
    virtual int Dock(bool hidden);
    virtual int Float(bool hidden);
    // `profile` is the application profile file.
    virtual int SaveRestoreState(bool save, const std::string& key, const std::filesystem::path& profile);

    int IsBarVisible() const;
    bool IsDocked() const { return !isFloating(); }
    int BarId() const { return barId_; }
    QWidget* Child() const { return child_; }
    QRect FloatRect() const { return floatRect_; }
    QMainWindow* Frame() const { return frame_; }
    // Whether the bar is meant to be shown: changed by showing, hiding,
    // floating and docking the bar and by closing its floating frame, never
    // by hiding its window from outside.
    bool MeantVisible() const { return visible_; }
    // The menu of a floating bar: "&Hide" hides it and it stays floating.
    // The caller owns the menu.
    QMenu* MakeFloatMenu();

protected:
    void DockAt(Qt::DockWidgetArea area);
    // The bar's title, through the language file when `translate`.
    void SetCaption(std::string caption, bool translate = true);
    // The hosted panel hears when its bar is shown or hidden.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing the floating frame only hides the bar, which stays floating.
    void closeEvent(QCloseEvent* event) override;
    // A floating bar moved past the edge of the screens comes back.
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void KeepOnScreen();
    int Overlap() const;

    void Save(const std::string& key, const std::filesystem::path& profile);
    int Restore(const std::string& key, const std::filesystem::path& profile);

    QMainWindow* frame_;
    QWidget* child_ = nullptr;
    int barId_ = 0;
    int floatStyle_ = 0;
    QRect floatRect_;
    bool visible_ = false;
    std::filesystem::path profile_;  // the last one the state went to or came from
    bool keepPending_ = false;
};
