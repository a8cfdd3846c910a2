/*
 * Plays wave files through a QMediaPlayer that is touched only on the thread owning this object.
 * The public calls wrap their work in lambdas for calls_, which runs them at once on that thread
 * or queues them to it from another. Opening has two stages: StartLoad sets the source, then
 * WaitForLoad waits until OnStatus or OnError moves loadState_ out of LOAD_PENDING. The atomics
 * carry length, position and end of sound to callers on other threads.
 */
#include "control/services/sound/qt_audio_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <filesystem>

#include "platform/log/logger.h"

namespace {

void log_warning(const QString& text) { platform::log_message(platform::LOG_WARNING, text.toStdString()); }

}  // namespace

QtAudioOutput::QtAudioOutput(DevicePolicy policy, std::chrono::milliseconds callLimit,
                             std::chrono::milliseconds loadLimit)
    : calls_(this, callLimit), loadLimit_(loadLimit) {
    // Leaving here keeps player_ null, which is what IsSilent tests; no signal is connected then.
    if (policy == DevicePolicy::NeedDevice && QMediaDevices::audioOutputs().isEmpty()) return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) { OnStatus(s); });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { OnError(text); });
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { lengthMs_ = ms; });
    connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { positionMs_ = ms; });
}

QtAudioOutput::~QtAudioOutput() = default;

bool QtAudioOutput::OpenWave(const std::string& file) {
    if (IsSilent()) return silence_.OpenWave(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        log_warning(QStringLiteral("The sound file \"%1\" does not exist").arg(QString::fromStdString(file)));
        return false;
    }
    SetLoadState(LOAD_NONE);
    const QString name = QString::fromStdString(file);
    // The work itself returns true, so false can only be the fallback of a call that timed out.
    if (!calls_.Command<bool>([this, name] { return StartLoad(name), true; }, false)) {
        log_warning(QStringLiteral("The sound \"%1\" is not played: the player did not answer in time").arg(name));
        CloseWave();  // undoes the load whenever the player gets to it
        return false;
    }
    return WaitForLoad();
}

bool QtAudioOutput::PlayWave() {
    if (IsSilent()) return silence_.PlayWave();
    // Tested before the hand-over, so a sound that is closed or failed to load costs the caller no
    // wait.
    if (loadState_ != LOAD_DONE) return false;
    return calls_.Command<bool>([this] { return StartPlay(); }, false);
}

void QtAudioOutput::SeekWaveStart() {
    if (IsSilent()) return silence_.SeekWaveStart();
    ended_ = false;
    positionMs_ = 0;
    calls_.Command<bool>([this] { return player_->setPosition(0), true; }, false);
}

void QtAudioOutput::CloseWave() {
    if (IsSilent()) return silence_.CloseWave();
    SetLoadState(LOAD_NONE);
    calls_.Post([this] { Unload(); });
}

void QtAudioOutput::Stop() {
    if (IsSilent()) return silence_.Stop();
    calls_.Post([this] { player_->stop(); });
}

int64_t QtAudioOutput::LengthMs() {
    if (IsSilent()) return silence_.LengthMs();
    // The answer is also stored in lengthMs_, which serves as the fallback of a later call that
    // gets no reply.
    return calls_.Query<int64_t>([this] { return lengthMs_ = player_->duration(); }, lengthMs_.load());
}

int64_t QtAudioOutput::PositionMs() {
    if (IsSilent()) return silence_.PositionMs();
    // A sound that has ended or failed stands at its end, so that nobody
    // waits for the rest of it.
    if (ended_) return LengthMs();
    return calls_.Query<int64_t>([this] { return positionMs_ = player_->position(); }, positionMs_.load());
}

void QtAudioOutput::StartLoad(const QString& file) {
    // Pending from here on: reports of the sound before it are not this one's.
    SetLoadState(LOAD_PENDING);
    file_ = file;
    ended_ = false;
    lengthMs_ = 0;
    positionMs_ = 0;
    player_->setSource(QUrl::fromLocalFile(file));
    // A status already reached may bring no further signal, so it is read once by hand.
    OnStatus(player_->mediaStatus());  // a backend may decide at once
}

bool QtAudioOutput::StartPlay() {
    if (player_->mediaStatus() == QMediaPlayer::InvalidMedia) return false;
    // Some backends fail hard when playing to no device at all.
    if (output_->device().isNull()) {
        log_warning(QStringLiteral("No audio device: the sound \"%1\" is not played").arg(file_));
        return false;
    }
    // Left set from an earlier run, this would make PositionMs report the full length while the
    // sound plays again.
    ended_ = false;
    player_->play();
    return player_->error() == QMediaPlayer::NoError;
}

void QtAudioOutput::Unload() {
    player_->stop();
    player_->setSource(QUrl());
    file_.clear();
    lengthMs_ = 0;
    positionMs_ = 0;
    ended_ = false;
}

void QtAudioOutput::OnStatus(int status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        // Only a pending load is decided here. A late report after CloseWave finds LOAD_NONE and
        // does not open the sound again.
        if (loadState_ == LOAD_PENDING) SetLoadState(LOAD_DONE);
        break;
    case QMediaPlayer::InvalidMedia:
        ended_ = true;
        if (loadState_ == LOAD_PENDING) SetLoadState(LOAD_FAILED);
        break;
    case QMediaPlayer::EndOfMedia: ended_ = true; break;
    default: break;
    }
}

void QtAudioOutput::OnError(const QString& text) {
    log_warning(QStringLiteral("The sound \"%1\" is not played: %2").arg(file_, text));
    ended_ = true;
    if (loadState_ == LOAD_PENDING) SetLoadState(LOAD_FAILED);
}

void QtAudioOutput::SetLoadState(LoadState state) {
    {
        // The state changes under the lock so that WaitForLoad cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard guard(loadLock_);
        loadState_ = state;
    }
    loadChanged_.notify_all();
}

bool QtAudioOutput::WaitForLoad() {
    if (calls_.OnOwnerThread()) return WaitForLoadHere();
    std::unique_lock guard(loadLock_);
    const bool decided = loadChanged_.wait_for(guard, loadLimit_, [this] { return loadState_ != LOAD_PENDING; });
    if (!decided) {
        // CloseWave takes loadLock_ again through SetLoadState; with the lock still held this
        // thread would block on itself.
        guard.unlock();
        log_warning(QStringLiteral("A sound file did not load in time: it is not played"));
        CloseWave();
        return false;
    }
    return loadState_ == LOAD_DONE;
}

// The backend reports through the event loop of this very thread.
bool QtAudioOutput::WaitForLoadHere() {
    if (loadState_ == LOAD_PENDING) {
        QEventLoop loop;
        QTimer::singleShot(loadLimit_, &loop, &QEventLoop::quit);
        // Qt calls slots in the order of connection, so OnStatus, connected in the constructor,
        // has updated loadState_ before this test. With the loop as context, the connection ends
        // with it.
        connect(player_, &QMediaPlayer::mediaStatusChanged, &loop, [this, &loop] {
            if (loadState_ != LOAD_PENDING) loop.quit();
        });
        connect(player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        // Asked again because a load decided by now might send no more signals, and the loop would
        // run until the timer.
        if (loadState_ == LOAD_PENDING) loop.exec();
    }
    if (loadState_ == LOAD_PENDING) {
        log_warning(QStringLiteral("The sound \"%1\" did not load in time: it is not played").arg(file_));
        CloseWave();
        return false;
    }
    return loadState_ == LOAD_DONE;
}
