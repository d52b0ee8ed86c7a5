// Speech into a file: 8,000 samples per second, one channel. A name ending in ".mp3" gets MPEG
// audio (LAME, MPEG-2.5 layer III); any other name gets wave audio with 8-bit unsigned samples
// (libsndfile). The engine's samples are resampled with libsoxr on the sink's own thread.
//
// The audio goes to a temporary file beside the chosen one; finish() renames it over the chosen
// name, so that name never holds half a file, whether the export fails or is cancelled.
#pragma once

#include "platform/audiosink.h"

#include <memory>
#include <stdexcept>

struct AudioFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AudioFileSink final : public AudioSink {
  public:
    static constexpr int kFileRate = 8000;
    enum class Format { Wave, Mp3 };
    static Format formatFor(const QString &path);

    // Creates the temporary file beside `path`; throws AudioFileError when that folder cannot be
    // written. `inputRate` is the rate of the samples handed to write().
    AudioFileSink(const QString &path, int inputRate);
    // Removes the temporary file unless finish() has renamed it.
    ~AudioFileSink() override;

    const QString &path() const { return path_; }
    Format format() const { return format_; }

    // Writes what is still queued, completes and closes the file and renames it to the chosen
    // name (an existing file of that name is replaced). Throws AudioFileError when anything
    // failed on the way; then no file is left under either name.
    void finish();
    // Stops writing and removes the temporary file.
    void abandon();

  private:
    struct Encoder;
    void run();

    const QString path_;
    const Format format_;
    QString temporary_;
    std::unique_ptr<Encoder> encoder_;
    bool finishing_ = false; // guarded by mutex_
    bool done_ = false;      // renamed or removed; only the owning thread uses it
};
