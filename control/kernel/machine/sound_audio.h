#pragma once
// What the sound thread needs of the machine's audio: a waveform player
// (open a file, play from the current position, back to the start, close)
// and a CD-audio player (tracks), each with its position and length in
// milliseconds. A machine without an audio device gets the silent output,
// which plays nothing and says so in the log.

#include <cstdint>
#include <string>

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Waveform audio.
    virtual bool OpenWave(const std::string& file) = 0;
    virtual bool PlayWave() = 0;  // from the current position
    virtual void SeekWaveStart() = 0;
    virtual void CloseWave() = 0;

    // CD audio. PlayCd plays from track `from` up to track `to` (0: to the
    // end of the disc).
    virtual bool OpenCd() = 0;
    virtual int CdTrackCount() = 0;
    virtual bool PlayCd(int from, int to) = 0;
    virtual void CloseCd() = 0;

    // Of what plays now (a CD: within the track).
    virtual int64_t PositionMs() = 0;
    virtual int64_t LengthMs() = 0;
    virtual void Stop() = 0;
};

// No audio device: every play fails at once, with one log line per sound.
class SilentAudio : public AudioOutput {
public:
    bool OpenWave(const std::string& file) override;
    bool PlayWave() override { return false; }
    void SeekWaveStart() override {}
    void CloseWave() override {}
    bool OpenCd() override;
    int CdTrackCount() override { return 0; }
    bool PlayCd(int, int) override { return false; }
    void CloseCd() override {}
    int64_t PositionMs() override { return 0; }
    int64_t LengthMs() override { return 0; }
    void Stop() override {}
};
