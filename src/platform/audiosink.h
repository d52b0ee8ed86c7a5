// Where a voice's audio goes: the desktop's sound server, or a file (audiofile.h).
//
// The voice's synthesis thread hands over blocks of samples (mono, signed 16-bit, at the
// engine's rate); a thread of the sink plays or writes them. Every block belongs to a
// generation of the voice: discarding moves the sink on to a new generation, drops whatever is
// queued at once and refuses later blocks of older ones, so a stopped reading is never heard or
// written, however far the synthesis had run ahead.
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class AudioSink {
  public:
    AudioSink(int sampleRate, std::size_t lead);
    virtual ~AudioSink();
    AudioSink(const AudioSink &) = delete;
    AudioSink &operator=(const AudioSink &) = delete;

    int sampleRate() const { return sampleRate_; }

    // Queues the samples of `generation`, first waiting while `lead` samples are queued.
    // False when that generation is or becomes discarded, or the sink has failed.
    bool write(std::uint64_t generation, std::vector<std::int16_t> samples);
    // Waits until everything queued has been played or written. False when `generation` is
    // discarded meanwhile or the sink has failed.
    bool drain(std::uint64_t generation);
    // Accepts only `generation` from now on; what is queued of earlier ones goes.
    void discard(std::uint64_t generation);
    // Holds playing (and so, once `lead` is queued, the synthesis) until unpaused.
    void setPaused(bool paused);
    bool paused() const;

    // Samples played or written so far, of every generation.
    std::uint64_t consumedSamples() const;
    // Set when the sink could not go on (a write error); the text says why.
    bool failed() const;
    QString failure() const;

  protected:
    // For the sink's own thread. The mutex guards every field below.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Moves up to `max` queued samples to `out` (cleared first); returns how many.
    std::size_t takeLocked(std::vector<std::int16_t> &out, std::size_t max);
    std::size_t queuedLocked() const { return queued_; }
    void failLocked(const QString &why);
    // Lets the sink's thread see a change (queue, pause, discard, stop) at once.
    virtual void wakeLocked() {}
    // Ends the sink's thread; every subclass calls it first in its destructor.
    void stopThread();

    std::thread thread_;
    bool stopping_ = false;
    bool paused_ = false;
    // Set by discard: the device's own buffer must be emptied too.
    bool flushWanted_ = false;
    // A drain() is waiting: play out everything, even what is short of the device's prebuffer.
    int drainWaiters_ = 0;
    // Samples handed to the device that it has not yet played; drain waits for them too.
    std::size_t inDevice_ = 0;
    std::uint64_t consumed_ = 0;

  private:
    const int sampleRate_;
    const std::size_t lead_;
    std::uint64_t generation_ = 0;
    std::deque<std::vector<std::int16_t>> blocks_;
    std::size_t frontOffset_ = 0;
    std::size_t queued_ = 0;
    bool failed_ = false;
    QString failure_;
};

// The sound server through libpulse (PulseAudio, or PipeWire's PulseAudio service). With no
// server at all it says so once on stderr and plays into nothing at the pace of real sound,
// so reading, pausing and stopping behave the same without a sound device.
class SoundOutput final : public AudioSink {
  public:
    explicit SoundOutput(int sampleRate);
    ~SoundOutput() override;

    // True while the audio goes to a sound server (false before it has connected).
    bool connected() const;

  protected:
    void wakeLocked() override;

  private:
    struct Pulse;
    void run();
    bool playToServer(); // false: no server; the caller plays into nothing
    void playIntoNothing();

    void *mainloop_ = nullptr; // the running pa_mainloop, for wake-ups from other threads
    bool connected_ = false;
};
