#pragma once
// The 3D machine's side of the tool changer: what it shows of the station
// tools, the station at the spindle and the platter. The 3D window installs
// it while it lives; without it the changer only keeps its own tables.
// Calls come from whichever thread changes the changer (the run thread in a
// tool change, the user-interface thread in the changer's dialogs).

class ChangerView {
public:
    virtual ~ChangerView() = default;
    // A station's tool changed: the 3D station shows its new tool.
    virtual void StationToolChanged(int station, int tool) = 0;
    // The station at the spindle changed: its holder moves into the spindle.
    virtual void CurrentStationChanged(int station) = 0;
    // The platter's holder at the spindle as the 3D machine shows it; -1
    // when there is no 3D machine or it shows none.
    virtual int CarouselPosition() const = 0;
    // Turns the 3D platter to a holder and redraws it.
    virtual void ShowCarousel(int position) = 0;
    // The changer's mechanics moved: (1, on) the platter extended or
    // retracted, (0, 0) a station raised or lowered.
    virtual void MechanicsMoved(int what, int on) = 0;
};

// The installed view, or null.
ChangerView* changer_view();
void set_changer_view(ChangerView* view);
