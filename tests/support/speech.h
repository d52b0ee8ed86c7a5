// Helpers of the speech tests: a sink that records what a voice renders, bounded waits, and
// the command-line audio tools (soxi, mpg123) that read the exported files independently.
#pragma once

#include "platform/audiosink.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

// Takes every sample as soon as it is queued (while open) and keeps it. `lead` small makes the
// voice wait after its first clause while the sink is closed.
class RecordingSink final : public AudioSink {
  public:
    explicit RecordingSink(std::size_t lead = std::size_t(1) << 22, bool open = true);
    ~RecordingSink() override;
    void setOpen(bool open);
    std::vector<std::int16_t> samples() const;

  private:
    void run();
    bool open_;
    std::vector<std::int16_t> recorded_;
};

// Everything `text` gives when spoken alone with the voice's defaults and then `prepare`.
class SpeechVoice;
std::vector<std::int16_t> renderAlone(const QString &text,
                                      const std::function<void(SpeechVoice &)> &prepare = {});

// Polls `condition` (letting Qt events run) until it holds or `timeout` passes.
bool waitFor(const std::function<bool()> &condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs a program to its end (at most 60 s); its standard output, or a null string when it could
// not run or failed (the test then fails with its error output).
QString runTool(const QString &program, const QStringList &arguments);

// What soxi says of an audio file.
struct SoundFileInfo {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    QString encoding;
    qint64 samples = -1;
};
SoundFileInfo soxiInfo(const QString &path);

// The sample bytes of a RIFF wave file's "data" chunk (empty when there is none).
QByteArray waveData(const QString &path);
