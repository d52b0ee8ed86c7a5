/*
 * Speaks Chinese text through espeak-ng: one process-wide Engine behind a mutex renders
 * clause-sized chunks into 16-bit samples, and each SpeechVoice runs a worker thread feeding them
 * to an AudioSink. speak() queues texts; run() takes them one at a time and speakText() renders
 * and writes each text's chunks in order. A shared generation counter cancels work: purging or
 * skipping bumps it, which aborts the render in progress, drops audio queued in the sink and makes
 * speakText stop or jump. Per-chunk sample totals in written_ let heardSentenceLocked() tell which
 * sentence is being heard.
 */
#include "platform/speech.h"

#include "platform/speechtext.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// espeak-ng is one engine per process and not thread-safe: every call goes through this
// mutex, so several voices (the tests make many) take turns, one clause at a time.
struct Engine {
    std::mutex mutex;
    // Set on the first start attempt, so initialisation runs once even when it fails; failure then
    // answers every later call.
    bool started = false;
    QString failure; // why the engine could not start
    // Replaced by the engine's own rate once it starts.
    int sampleRate = 22050;
    QList<VoiceInfo> voices;
    // What the engine is set to, so a clause sets only what changed.
    QString voice;
    // INT_MIN is never a clamped value, so it forces the next clause to send the setting.
    int rate = INT_MIN;
    int volume = INT_MIN;
    // The rendering in progress: where its samples go, and the generation it belongs to.
    std::vector<std::int16_t> *audio = nullptr;
    const std::atomic<std::uint64_t> *generation = nullptr;
    // The generation this rendering belongs to; receive() stops once the shared counter moves past
    // it.
    std::uint64_t wanted = 0;
};

Engine &engine() {
    static Engine e;
    return e;
}

// Runs inside espeak_Synth on the rendering thread, which holds the engine's mutex. Returning
// 1 ends the rendering: espeak_Cancel does not stop a synchronous synthesis.
int receive(short *samples, int count, espeak_EVENT *) {
    Engine &e = engine();
    // No target means no rendering of ours; a changed generation means a purge or skip came.
    if (!e.audio || e.generation->load(std::memory_order_acquire) != e.wanted) return 1;
    // Samples arrive in blocks; a call may bring none.
    if (samples && count > 0) e.audio->insert(e.audio->end(), samples, samples + count);
    return 0;
}

struct Candidate {
    const char *id;
    const char *description;
};
// The voices that read Han characters as Chinese. espeak's "cmn" reads many characters as
// English words and "hak" spells them out, so neither is offered.
constexpr Candidate kCandidates[] = {
    {"cmn-latn-pinyin", "普通话 (Mandarin)"},
    {"yue", "粤语 (Cantonese)"},
    {"cmn-latn-pinyin+f3", "普通话 女声 (Mandarin, female)"},
    {"yue+f3", "粤语 女声 (Cantonese, female)"},
};

// Caller holds the engine's mutex. Synchronous mode makes espeak_Synth return only after the
// clause is rendered, its samples delivered through receive().
bool startLocked(Engine &e) {
    if (e.started) return e.failure.isEmpty();
    e.started = true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        char message[512] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        espeak_ng_ClearErrorContext(&context);
        e.failure = QStringLiteral("语音引擎无法启动：") + QString::fromLocal8Bit(message);
        return false;
    }
    e.sampleRate = espeak_ng_GetSampleRate();
    espeak_SetSynthCallback(receive);
    // Each candidate is kept only if its voice loads, so voices is empty when no candidate's data
    // is installed.
    for (const Candidate &c : kCandidates)
        if (espeak_SetVoiceByName(c.id) == EE_OK)
            e.voices.push_back({QString::fromUtf8(c.id), QString::fromUtf8(c.description)});
    e.voice.clear(); // the probing above left some voice set
    return true;
}

enum class Rendered { Done, Superseded, Failed };

// Renders one clause into `audio` (cleared first).
Rendered render(const QString &text, bool endsClause, const QString &voice, int rate, int volume,
                const std::atomic<std::uint64_t> &generation, std::uint64_t wanted,
                std::vector<std::int16_t> &audio) {
    audio.clear();
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    if (!startLocked(e)) return Rendered::Failed;
    // Checked under the lock: a purge that came while waiting for it skips the render.
    if (generation.load(std::memory_order_acquire) != wanted) return Rendered::Superseded;
    if (e.voice != voice) {
        if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK) return Rendered::Failed;
        e.voice = voice;
        e.rate = e.volume = INT_MIN; // a new voice brings its own
    }
    // espeakRate maps the -10..10 scale through the table; only a changed value is sent.
    if (e.rate != espeakRate(rate)) {
        e.rate = espeakRate(rate);
        espeak_SetParameter(espeakRATE, e.rate, 0);
    }
    if (e.volume != espeakVolume(volume)) {
        e.volume = espeakVolume(volume);
        espeak_SetParameter(espeakVOLUME, e.volume, 0);
    }
    // Pointers into the caller's frame, cleared again before the lock is released, so receive()
    // never writes through one after render returns.
    e.audio = &audio;
    e.generation = &generation;
    e.wanted = wanted;
    const QByteArray utf8 = text.toUtf8();
    // The engine pauses after the clause as its punctuation asks; a run cut for length flows on.
    const unsigned flags = espeakCHARS_UTF8 | (endsClause ? espeakENDPAUSE : 0);
    // Size + 1 counts the terminating NUL that QByteArray keeps after its data.
    const espeak_ERROR result = espeak_Synth(utf8.constData(), std::size_t(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, flags, nullptr, nullptr);
    e.audio = nullptr;
    e.generation = nullptr;
    // A generation change during synthesis means receive() aborted it, so result is not looked at.
    if (generation.load(std::memory_order_acquire) != wanted) return Rendered::Superseded;
    return result == EE_OK ? Rendered::Done : Rendered::Failed;
}

void reportRenderFailure() {
    // Prints at most once per process, however many voices fail.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(stderr, "Kelvaro: the speech engine failed to render a text.\n");
}

} // namespace

int espeakRate(int rate) {
    // Clamps to -10..10 and shifts to an index 0..20, e.g. rate 3 reads entry 13.
    return kEspeakRateTable[std::size_t(std::clamp(rate, -10, 10) + 10)];
}

int espeakVolume(int volume) {
    return std::clamp(volume, 0, 100);
}

QList<VoiceInfo> SpeechVoice::voices() {
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    startLocked(e);
    return e.voices;
}

int SpeechVoice::sampleRate() {
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    startLocked(e);
    return e.sampleRate;
}

SpeechVoice::SpeechVoice() {
    thread_ = std::thread([this] { run(); });
}

SpeechVoice::~SpeechVoice() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        purgeLocked();
        wake_.notify_all();
    }
    thread_.join();
}

void SpeechVoice::setVoice(const QString &id) {
    // Accepted only when the engine offers it; voices() runs before mutex_ is taken.
    const QList<VoiceInfo> all = voices();
    if (std::none_of(all.begin(), all.end(), [&](const VoiceInfo &v) { return v.id == id; }))
        throw SpeechError((QStringLiteral("没有这个语音：") + id).toStdString());
    std::lock_guard lock(mutex_);
    settings_.voice = id;
}

QString SpeechVoice::voice() const {
    {
        std::lock_guard lock(mutex_);
        // An unset voice means the first available one, or an empty string when the engine offers
        // none.
        if (!settings_.voice.isEmpty()) return settings_.voice;
    }
    const QList<VoiceInfo> all = voices();
    return all.isEmpty() ? QString() : all.first().id;
}

void SpeechVoice::setRate(int rate) {
    std::lock_guard lock(mutex_);
    settings_.rate = std::clamp(rate, -10, 10);
}

int SpeechVoice::rate() const {
    std::lock_guard lock(mutex_);
    return settings_.rate;
}

void SpeechVoice::setVolume(int volume) {
    std::lock_guard lock(mutex_);
    settings_.volume = std::clamp(volume, 0, 100);
}

int SpeechVoice::volume() const {
    std::lock_guard lock(mutex_);
    return settings_.volume;
}

void SpeechVoice::speak(const QString &text, int flags) {
    // The purge happens even when text is empty, so an empty text with PurgeBeforeSpeak only
    // stops.
    if (flags & PurgeBeforeSpeak) {
        std::lock_guard lock(mutex_);
        purgeLocked();
    }
    if (!text.isEmpty()) {
        const QString fallback = voice();
        if (fallback.isEmpty()) {
            Engine &e = engine();
            std::lock_guard lock(e.mutex);
            // The engine's mutex guards failure, which startLocked writes.
            throw SpeechError((e.failure.isEmpty()
                                   ? QStringLiteral("没有可用的中文语音：请安装 espeak-ng-data。")
                                   : e.failure)
                                  .toStdString());
        }
        std::lock_guard lock(mutex_);
        // The first spoken text fixes the voice in settings_.
        if (settings_.voice.isEmpty()) settings_.voice = fallback;
        // Progress restarts only when nothing is queued or running; otherwise speakText resets it
        // when this text starts.
        if (jobs_.empty() && !running_) progress_ = {0, qint64(text.size())};
        jobs_.push_back(text);
        wake_.notify_all();
    }
    // Without Async the call returns only once the whole queue, not just this text, is spoken.
    if (!(flags & Async)) waitUntilDone(-1);
}

void SpeechVoice::purgeLocked() {
    jobs_.clear();
    // Bumping the generation aborts the render in progress and drops the sink's queued audio; with
    // skipGeneration_ 0, speakText returns instead of jumping.
    const std::uint64_t next = generation_.load() + 1;
    generation_.store(next, std::memory_order_release);
    skipGeneration_ = 0;
    paused_ = false;
    if (runningSink_) {
        runningSink_->discard(next);
        runningSink_->setPaused(false);
    }
}

void SpeechVoice::pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
    if (runningSink_) runningSink_->setPaused(true);
}

void SpeechVoice::resume() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    if (runningSink_) runningSink_->setPaused(false);
}

int SpeechVoice::heardSentenceLocked() const {
    // Samples the sink consumed since this text started or since the last skip.
    const std::uint64_t played = runningSink_ ? runningSink_->consumedSamples() - consumedBase_ : 0;
    // written_ holds, per chunk, the running sample total after it and its sentence. With
    // {(1000,0),(2500,0),(4000,1)} and 3000 played, the first total above 3000 is 4000, so
    // sentence 1 is heard; past the last total, the sentence being rendered counts.
    const auto heard =
        std::upper_bound(written_.begin(), written_.end(), played,
                         [](std::uint64_t value, const std::pair<std::uint64_t, int> &w) {
                             return value < w.first;
                         });
    return heard != written_.end() ? heard->second : currentSentence_;
}

int SpeechVoice::skipSentences(int count) {
    std::lock_guard lock(mutex_);
    // Returns 0 when idle, for a non-positive count or for a text without sentences.
    if (!running_ || !runningSink_ || count <= 0 || sentenceCount_ == 0) return 0;
    const int from = heardSentenceLocked();
    // Capped at sentenceCount_, whose entry in sentenceStarts_ is the end: from 2, skipping 5 of 4
    // sentences gives target 4 and returns 2.
    const int target = int(std::min<qint64>(qint64(from) + count, sentenceCount_));
    const std::uint64_t next = generation_.load() + 1;
    generation_.store(next, std::memory_order_release);
    // Marks this bump as a skip, so speakText jumps to skipTo_ instead of ending.
    skipGeneration_ = next;
    skipTo_ = sentenceStarts_[std::size_t(target)];
    runningSink_->discard(next);
    // What was queued is gone: counting starts afresh from here.
    consumedBase_ = runningSink_->consumedSamples();
    written_.clear();
    writtenTotal_ = 0;
    return target - from;
}

bool SpeechVoice::waitUntilDone(int milliseconds) {
    std::unique_lock lock(mutex_);
    const auto idle = [&] { return !running_ && jobs_.empty(); };
    // A negative timeout waits without limit; otherwise false means still busy when time ran out.
    if (milliseconds < 0) {
        done_.wait(lock, idle);
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(milliseconds), idle);
}

SpeechVoice::State SpeechVoice::state() const {
    std::lock_guard lock(mutex_);
    // Paused is reported only while something is queued or running.
    if (!running_ && jobs_.empty()) return State::Idle;
    return paused_ ? State::Paused : State::Speaking;
}

void SpeechVoice::setOutput(std::shared_ptr<AudioSink> sink) {
    std::lock_guard lock(mutex_);
    // Takes effect with the next text; the one running keeps its sink.
    output_ = std::move(sink);
}

// Caller holds mutex_. A set output wins; otherwise one SoundOutput at the engine's rate is made
// on first need and kept.
std::shared_ptr<AudioSink> SpeechVoice::outputLocked() {
    if (output_) return output_;
    if (!sound_) sound_ = std::make_shared<SoundOutput>(sampleRate());
    return sound_;
}

std::shared_ptr<SoundOutput> SpeechVoice::soundOutput() {
    std::lock_guard lock(mutex_);
    if (!sound_) sound_ = std::make_shared<SoundOutput>(sampleRate());
    return sound_;
}

SpeechVoice::Progress SpeechVoice::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void SpeechVoice::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Woken by speak() or the destructor; a stop wins over queued texts.
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) break;
        const QString text = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        // The text belongs to the generation current when it is taken, so any later purge cancels
        // it.
        const std::uint64_t generation = generation_.load();
        const std::shared_ptr<AudioSink> sink = outputLocked();
        runningSink_ = sink;
        sink->discard(generation); // the sink takes this text's audio, and no older
        sink->setPaused(paused_);
        // Baseline for heardSentenceLocked(), since the sink's count runs across texts.
        consumedBase_ = sink->consumedSamples();
        written_.clear();
        writtenTotal_ = 0;
        // Unlocked while speaking so pause, purge, skip and progress calls go through.
        lock.unlock();
        speakText(text, generation, *sink);
        lock.lock();
        runningSink_.reset();
        // running_ falls only after speakText, drain included, has returned; waitUntilDone waits
        // for that.
        running_ = false;
        done_.notify_all();
    }
}

void SpeechVoice::speakText(const QString &text, std::uint64_t generation, AudioSink &sink) {
    const std::vector<SpeechChunk> chunks = speechChunks(text);
    {
        std::lock_guard lock(mutex_);
        progress_ = {0, qint64(text.size())};
        sentenceStarts_.clear();
        // Records the first chunk of each sentence: sentences 0,0,1,2,2 give starts {0,2,3} and
        // count 3, then the end 5.
        for (std::size_t i = 0; i < chunks.size(); ++i)
            if (i == 0 || chunks[i].sentence != chunks[i - 1].sentence)
                sentenceStarts_.push_back(i);
        sentenceCount_ = int(sentenceStarts_.size());
        sentenceStarts_.push_back(chunks.size()); // the end, for a skip past the last
        currentSentence_ = 0;
    }
    std::vector<std::int16_t> audio;
    std::uint64_t g = generation;
    std::size_t i = 0;
    for (;;) {
        Settings settings;
        {
            std::lock_guard lock(mutex_);
            // The generation moved: a skip supplies the new generation and chunk index, a purge
            // ends the text without draining.
            if (generation_.load() != g) {
                if (skipGeneration_ != generation_.load()) return; // purged
                g = skipGeneration_;
                i = skipTo_;
                skipGeneration_ = 0;
            }
            if (i >= chunks.size()) {
                progress_.done = progress_.total;
                break;
            }
            // Settings are read per chunk, so rate, volume and voice changes apply from the next
            // chunk.
            settings = settings_;
            currentSentence_ = chunks[i].sentence;
        }
        const SpeechChunk &chunk = chunks[i];
        const Rendered rendered =
            render(text.mid(chunk.start, chunk.length), chunk.endsClause, settings.voice,
                   settings.rate, settings.volume, generation_, g, audio);
        if (rendered == Rendered::Failed) {
            reportRenderFailure();
            return;
        }
        // The loop head then sees the new generation and jumps or ends.
        if (rendered == Rendered::Superseded) continue;
        const std::size_t samples = audio.size();
        if (!sink.write(g, std::move(audio))) {
            if (generation_.load() == g) return; // the sink failed
            continue;
        }
        // Reset after the move so the next render starts from an empty vector.
        audio = {};
        {
            std::lock_guard lock(mutex_);
            progress_.done = chunk.start + chunk.length;
            // A skip during write has already cleared written_, so this chunk is not counted
            // there.
            if (generation_.load() == g) {
                writtenTotal_ += samples;
                written_.emplace_back(writtenTotal_, chunk.sentence);
            }
        }
        ++i;
    }
    // Reached only when every chunk is written or skipped past; a purge or failure returns
    // earlier.
    sink.drain(g);
}
