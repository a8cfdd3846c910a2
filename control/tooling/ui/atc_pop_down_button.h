#pragma once
// The tool-change button of the changer's toolbar: it shows the tool in the
// spindle and, pressed, drops the palette of all stations. Choosing a
// station there sends the main window the command 38501 + station, which
// asks to insert or remove that station's tool.
//
// The palette talks back through the four calls named after the messages
// they stand for: 1057 a station was chosen, 1058 closed without a choice,
// 1059 the station under the cursor changed, 1060 the tool of a station.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

#include "control/panels/observers/info_display.h"

class CPopupPalette;

constexpr unsigned ID_ATC_STATION_FIRST = 38501;

class CATCPopDownButton : public QWidget, public CInfoDisplay {
public:
    static constexpr uint16_t kModeMask = 65511;  // every mode but 3 and 4

    // `sendCommand` delivers a command to the main window.
    explicit CATCPopDownButton(std::function<void(unsigned)> sendCommand, QWidget* parent = nullptr);
    ~CATCPopDownButton() override;

    int Attach(ControlContext* ctx, int mode) override;
    int Detach(ControlContext* ctx, int mode) override;
    void OnRefresh(ControlContext* ctx) override;
    void OnToolChanged(int tool) override;

    void ShowPalette();
    CPopupPalette* Palette() const;
    int DisplayedStation() const { return displayed_; }  // current station + 1; 0 none
    void SetDisplayedStation(int station);

    void OnStationChosen(int station);         // 1057
    void OnPaletteClosed();                    // 1058
    void OnHoverStation(int stationPlusOne);   // 1059
    int OnGetStationTool(int stationPlusOne);  // 1060
    void SetText(const QString& text);

    QSize sizeHint() const override { return {28, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }

private:
    std::function<void(unsigned)> sendCommand_;
    QPointer<CPopupPalette> palette_;
    std::atomic<int> displayed_{0};
    bool pressed_ = false;
};

// The caption of a hovered station: "Remove"/"Insert", "Tool", the tool's
// number and its description; "Cancel" for none.
QString atc_palette_caption(int stationPlusOne, int displayedStation, int tool, const std::string& description);
