// The program's speech voice, over espeak-ng: list the voices, choose one, set the rate and
// volume, speak a text in the background (after purging what is queued, if asked), pause,
// resume, skip sentences, wait until done, and speak into a file instead of the loudspeakers.
//
// A voice renders on a thread of its own, one clause at a time and only a little ahead of what
// is heard, so a long chapter starts speaking after its first clause and a stop is immediate.
// The sound goes to the desktop's sound server (audiosink.h); with none, into nothing.
#pragma once

#include "platform/audiosink.h"

#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

struct SpeechError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct VoiceInfo {
    QString id;          // the engine's voice name, e.g. "cmn-latn-pinyin"
    QString description; // what the user reads, e.g. "普通话 (Mandarin)"
    friend bool operator==(const VoiceInfo &, const VoiceInfo &) = default;
};

// Rate −10…10 to espeak's words per minute: 0 is espeak's default (175); each step is the same
// factor, ×1.099 faster up to espeak's fastest (450 at 10), ×0.925 slower down to its slowest
// (80 at −10). Values outside −10…10 count as the nearest end.
inline constexpr std::array<int, 21> kEspeakRateTable = {
    80,  87,  94,  101, 109, 118, 128, 138, 150, 162, 175, // −10 … 0
    192, 211, 232, 255, 281, 308, 339, 373, 409, 450};     // 1 … 10
// Volume 0…100 to espeak's amplitude 0…200: the same number, so 100 is espeak's normal volume
// (its 100) and 0 is silence. Values outside 0…100 count as the nearest end.
int espeakRate(int rate);
int espeakVolume(int volume);

class SpeechVoice {
  public:
    // The flags Speak takes; no other is ever passed.
    enum SpeakFlag { Async = 1, PurgeBeforeSpeak = 2 };
    enum class State { Idle, Speaking, Paused };

    // The voices that suit classical Chinese, in the order the user sees them: Mandarin, then
    // Cantonese, then their female variants; only those the installed engine has. Empty when
    // the engine cannot start. The same list for the whole run.
    static QList<VoiceInfo> voices();
    // The engine's sample rate (22,050 Hz for espeak-ng's voices).
    static int sampleRate();

    SpeechVoice();
    ~SpeechVoice(); // stops speaking at once

    SpeechVoice(const SpeechVoice &) = delete;
    SpeechVoice &operator=(const SpeechVoice &) = delete;

    // Throws SpeechError for an id that voices() does not list. Before any choice the voice is
    // the first of voices().
    void setVoice(const QString &id);
    QString voice() const;
    void setRate(int rate); // −10…10, clamped
    int rate() const;
    void setVolume(int volume); // 0…100, clamped
    int volume() const;

    // With PurgeBeforeSpeak, first ends what is being said and empties the queue (a pause ends
    // with it). The text, if not empty, is then queued; with Async the call returns at once,
    // without it when the text has been spoken. Throws SpeechError when no voice is installed.
    void speak(const QString &text, int flags);
    void pause();
    void resume();
    // Skips `count` sentences of the text being spoken, from the current one; returns how many
    // were skipped (the rest of the text at most).
    int skipSentences(int count);
    // Waits until the queue is spoken; -1 waits without limit. True when done.
    bool waitUntilDone(int milliseconds);
    State state() const;

    // The audio goes to `sink` from the next text on, or to the sound server with null.
    void setOutput(std::shared_ptr<AudioSink> sink);
    // The sound server output, created on first use (tests look at its counters).
    std::shared_ptr<SoundOutput> soundOutput();

    // Of the text being spoken (or spoken last): characters rendered so far, and in all.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
    };
    Progress progress() const;

  private:
    struct Settings {
        QString voice;
        int rate = 0;
        int volume = 100;
    };
    void run();
    void speakText(const QString &text, std::uint64_t generation, AudioSink &sink);
    void purgeLocked();
    std::shared_ptr<AudioSink> outputLocked();

    mutable std::mutex mutex_;
    std::condition_variable wake_; // a job or a stop for the thread
    std::condition_variable done_; // a job has ended
    std::deque<QString> jobs_;
    bool running_ = false;
    bool stopping_ = false;
    bool paused_ = false;
    Settings settings_;
    // Bumped by purge and skip; audio of older generations is dropped everywhere. Written under
    // the mutex, read by the engine's callback without it.
    std::atomic<std::uint64_t> generation_{1};
    // A skip moves the running text on to this generation from `skipTo_` (a chunk index).
    std::uint64_t skipGeneration_ = 0;
    std::size_t skipTo_ = 0;
    int currentSentence_ = 0; // the sentence being rendered
    int sentenceCount_ = 0;
    std::vector<std::size_t> sentenceStarts_; // first chunk of each sentence of the running text
    // What has gone to the sink since `consumedBase_`: (samples up to the end of a clause, its
    // sentence). The sink's count of samples played then tells which sentence is being heard,
    // which is what a skip counts from (the rendering runs a little ahead).
    std::vector<std::pair<std::uint64_t, int>> written_;
    std::uint64_t writtenTotal_ = 0;
    std::uint64_t consumedBase_ = 0;
    int heardSentenceLocked() const;
    Progress progress_;
    std::shared_ptr<AudioSink> output_;
    std::shared_ptr<AudioSink> runningSink_;
    std::shared_ptr<SoundOutput> sound_;
    std::thread thread_;
};
