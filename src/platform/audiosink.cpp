#include "platform/audiosink.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <atomic>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

AudioSink::AudioSink(int sampleRate, std::size_t lead) : sampleRate_(sampleRate), lead_(lead) {}

AudioSink::~AudioSink() = default;

void AudioSink::stopThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        wakeLocked();
    }
    if (thread_.joinable()) thread_.join();
}

bool AudioSink::write(std::uint64_t generation, std::vector<std::int16_t> samples) {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [&] { return generation != generation_ || failed_ || stopping_ || queued_ < lead_; });
    if (generation != generation_ || failed_ || stopping_) return false;
    if (samples.empty()) return true;
    queued_ += samples.size();
    blocks_.push_back(std::move(samples));
    changed_.notify_all();
    wakeLocked();
    return true;
}

bool AudioSink::drain(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    ++drainWaiters_;
    changed_.notify_all();
    wakeLocked();
    changed_.wait(lock, [&] {
        return generation != generation_ || failed_ || stopping_ ||
               (queued_ == 0 && inDevice_ == 0);
    });
    --drainWaiters_;
    return generation == generation_ && !failed_ && !stopping_;
}

void AudioSink::discard(std::uint64_t generation) {
    std::lock_guard lock(mutex_);
    generation_ = generation;
    blocks_.clear();
    frontOffset_ = 0;
    queued_ = 0;
    // Only what the device still holds needs flushing.
    if (inDevice_ > 0) flushWanted_ = true;
    inDevice_ = 0;
    changed_.notify_all();
    wakeLocked();
}

void AudioSink::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    changed_.notify_all();
    wakeLocked();
}

bool AudioSink::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

std::uint64_t AudioSink::consumedSamples() const {
    std::lock_guard lock(mutex_);
    return consumed_;
}

bool AudioSink::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

QString AudioSink::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

std::size_t AudioSink::takeLocked(std::vector<std::int16_t> &out, std::size_t max) {
    out.clear();
    while (out.size() < max && !blocks_.empty()) {
        const std::vector<std::int16_t> &front = blocks_.front();
        const std::size_t n = std::min(max - out.size(), front.size() - frontOffset_);
        out.insert(out.end(), front.begin() + std::ptrdiff_t(frontOffset_),
                   front.begin() + std::ptrdiff_t(frontOffset_ + n));
        frontOffset_ += n;
        if (frontOffset_ == front.size()) {
            blocks_.pop_front();
            frontOffset_ = 0;
        }
    }
    queued_ -= out.size();
    if (!out.empty()) changed_.notify_all(); // room for the writer
    return out.size();
}

void AudioSink::failLocked(const QString &why) {
    if (!failed_) failure_ = why;
    failed_ = true;
    blocks_.clear();
    frontOffset_ = 0;
    queued_ = 0;
    changed_.notify_all();
}

// ---- the sound server ----

namespace {

// Half a second queued ahead of the device: enough to ride out a busy moment, short enough that
// a change of rate or volume is heard with the next clause.
constexpr double kLeadSeconds = 0.5;
// What the server buffers for us. Pause and stop do not wait for it: they cork or flush.
constexpr pa_usec_t kServerBufferUsec = 100'000;

std::atomic<bool> noServerReported{false};

void reportNoServer(const char *why) {
    if (noServerReported.exchange(true)) return;
    std::fprintf(stderr, "Kelvaro: no sound server (%s); reading aloud plays into nothing.\n", why);
}

} // namespace

SoundOutput::SoundOutput(int sampleRate)
    : AudioSink(sampleRate, std::size_t(kLeadSeconds * sampleRate)) {
    thread_ = std::thread([this] { run(); });
}

SoundOutput::~SoundOutput() {
    stopThread();
}

bool SoundOutput::connected() const {
    std::lock_guard lock(mutex_);
    return connected_;
}

void SoundOutput::wakeLocked() {
    if (mainloop_) pa_mainloop_wakeup(static_cast<pa_mainloop *>(mainloop_));
}

void SoundOutput::run() {
    if (!playToServer()) playIntoNothing();
}

// Everything of libpulse lives on this thread: a plain pa_mainloop that this thread iterates,
// woken by the other threads through pa_mainloop_wakeup. So no libpulse object is ever touched
// from two threads.
struct SoundOutput::Pulse {
    pa_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    pa_operation *drainOp = nullptr;
    bool drainDone = false;
    bool drainSucceeded = false;
    bool writtenSinceDrain = false;
    bool corked = false;

    ~Pulse() {
        if (drainOp) {
            pa_operation_cancel(drainOp);
            pa_operation_unref(drainOp);
        }
        if (stream) {
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_mainloop_free(loop);
    }
    // One round of the loop: waits for the server, a wake-up or `timeoutMs`.
    void iterate(int timeoutMs) {
        if (pa_mainloop_prepare(loop, timeoutMs) < 0) return;
        if (pa_mainloop_poll(loop) < 0) return;
        pa_mainloop_dispatch(loop);
    }
    bool alive() const {
        return pa_context_get_state(context) == PA_CONTEXT_READY &&
               pa_stream_get_state(stream) == PA_STREAM_READY;
    }
};

bool SoundOutput::playToServer() {
    Pulse pulse;
    pulse.loop = pa_mainloop_new();
    if (!pulse.loop) return false;
    pulse.context = pa_context_new(pa_mainloop_get_api(pulse.loop), "Kelvaro");
    if (!pulse.context) return false;
    // No autospawn: on a machine without a sound server, reading must not start one.
    if (pa_context_connect(pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        reportNoServer(pa_strerror(pa_context_errno(pulse.context)));
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        mainloop_ = pulse.loop;
    }
    const auto clearLoop = [this] {
        std::lock_guard lock(mutex_);
        mainloop_ = nullptr;
        connected_ = false;
    };
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };

    // A server that does not answer within a few seconds counts as none.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(pulse.context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state) || Clock::now() > deadline || stopping()) {
            reportNoServer(PA_CONTEXT_IS_GOOD(state)
                               ? "no answer"
                               : pa_strerror(pa_context_errno(pulse.context)));
            clearLoop();
            return stopping();
        }
        pulse.iterate(100);
    }

    const pa_sample_spec format{PA_SAMPLE_S16NE, std::uint32_t(sampleRate()), 1};
    pulse.stream = pa_stream_new(pulse.context, "Kelvaro", &format, nullptr);
    if (!pulse.stream) {
        reportNoServer(pa_strerror(pa_context_errno(pulse.context)));
        clearLoop();
        return false;
    }
    pa_buffer_attr attr;
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa_usec_to_bytes(kServerBufferUsec, &format));
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(pulse.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        reportNoServer(pa_strerror(pa_context_errno(pulse.context)));
        clearLoop();
        return false;
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(pulse.stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state) || Clock::now() > deadline || stopping()) {
            reportNoServer(pa_strerror(pa_context_errno(pulse.context)));
            clearLoop();
            return stopping();
        }
        pulse.iterate(100);
    }
    {
        std::lock_guard lock(mutex_);
        connected_ = true;
    }

    const auto drained = [](pa_stream *, int success, void *data) {
        auto *p = static_cast<Pulse *>(data);
        p->drainDone = true;
        p->drainSucceeded = success != 0;
    };

    std::vector<std::int16_t> block;
    for (;;) {
        bool flush = false, cork = false, drain = false;
        block.clear();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            if (!pulse.alive()) {
                // The server went away: the rest plays into nothing, as with no server at all.
                reportNoServer(pa_strerror(pa_context_errno(pulse.context)));
                mainloop_ = nullptr;
                connected_ = false;
                inDevice_ = 0;
                changed_.notify_all();
                break;
            }
            flush = flushWanted_;
            flushWanted_ = false;
            cork = paused_;
            if (pulse.drainDone) {
                // Played out, unless more was written while the drain ran.
                if (pulse.drainSucceeded && !pulse.writtenSinceDrain && !flush) inDevice_ = 0;
                pulse.drainDone = false;
                pa_operation_unref(pulse.drainOp);
                pulse.drainOp = nullptr;
                changed_.notify_all();
            }
            if (!cork && !flush) {
                const std::size_t room = pa_stream_writable_size(pulse.stream);
                if (room != std::size_t(-1) && room >= sizeof(std::int16_t)) {
                    takeLocked(block, room / sizeof(std::int16_t));
                    inDevice_ += block.size();
                    consumed_ += block.size();
                }
            }
            drain = !cork && queuedLocked() == 0 && inDevice_ > 0 && drainWaiters_ > 0 &&
                    !pulse.drainOp;
        }
        if (flush) {
            if (pa_operation *op = pa_stream_flush(pulse.stream, nullptr, nullptr))
                pa_operation_unref(op);
            pulse.writtenSinceDrain = true; // a drain still running says nothing of what follows
        }
        if (cork != pulse.corked) {
            if (pa_operation *op = pa_stream_cork(pulse.stream, cork ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(op);
            pulse.corked = cork;
        }
        if (!block.empty()) {
            pa_stream_write(pulse.stream, block.data(), block.size() * sizeof(std::int16_t),
                            nullptr, 0, PA_SEEK_RELATIVE);
            pulse.writtenSinceDrain = true;
        }
        if (drain) {
            // Plays out the last samples even when they are short of the prebuffer.
            pulse.writtenSinceDrain = false;
            pulse.drainOp = pa_stream_drain(pulse.stream, drained, &pulse);
        }
        pulse.iterate(50);
    }
    clearLoop();
    return stopping();
}

// No sound device: the samples are taken at the pace they would play, in 20 ms steps, so a
// reading takes its real time and pause, resume and stop act as they would on a device.
void SoundOutput::playIntoNothing() {
    const std::size_t step = std::size_t(sampleRate() / 50);
    const auto stepTime = std::chrono::microseconds(20'000);
    std::vector<std::int16_t> block;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || (!paused_ && queuedLocked() > 0); });
        if (stopping_) return;
        flushWanted_ = false;
        const std::size_t n = takeLocked(block, step);
        inDevice_ += n;
        consumed_ += n;
        // The step plays for its time; a discard or stop meanwhile ends it early.
        const auto until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(stepTime * n / step);
        changed_.wait_until(lock, until, [&] { return stopping_ || flushWanted_; });
        if (!flushWanted_ && inDevice_ >= n) inDevice_ -= n;
        if (queuedLocked() == 0) changed_.notify_all(); // drain() may be waiting
    }
}
