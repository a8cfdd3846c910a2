#pragma once
// The two settings layers of the active configuration as the utility uses
// them: reads ask layer A (Machine.ini, offline MachineSim.ini) first and
// layer B (Machine.cfg, offline MachineSim.cfg) for a key layer A lacks;
// writes go to layer A in one attempt (a read-only file is not made
// writable) and say whether they landed.

#include <string>

namespace setup {

class SetupLayers {
public:
    void SetConfigFolder(const std::string& folder) { folder_ = folder; }
    void SelectSettingsLayers(bool offline);
    const std::string& LayerAPath() const { return layer_a_; }
    const std::string& LayerBPath() const { return layer_b_; }

    int GetInt(const char* section, const char* key, int default_value) const;
    double GetDouble(const char* section, const char* key, double default_value) const;

    bool WriteInt(const char* section, const char* key, long value) const;
    // "%.6lf" with the trailing zeros and a bare point removed.
    bool WriteDouble(const char* section, const char* key, double value) const;

private:
    std::string Lookup(const char* section, const char* key) const;

    std::string folder_;
    std::string layer_a_;
    std::string layer_b_;
};

// "%.6lf" of `value` without trailing zeros (12.5, -1, 0.002).
std::string trimmed_six_decimals(double value);

// One attempt at a profile write; a read-only file keeps its old value.
bool write_profile_once(const std::string& file, const char* section, const char* key, const std::string& text);

}  // namespace setup
