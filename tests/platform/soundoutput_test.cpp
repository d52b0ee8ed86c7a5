// Reading aloud through a real sound server: a private PulseAudio with a null sink, whose
// monitor records what the voice played.
#include "platform/speech.h"
#include "support/pulse_server.h"
#include "support/speech.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <climits>

using namespace std::chrono_literals;

namespace {

// Records the sink's monitor as 16-bit mono at the engine's rate.
class MonitorRecorder {
  public:
    explicit MonitorRecorder(const PulseServer &server) {
        recorder_.setProcessEnvironment(server.environment());
        recorder_.start(QStringLiteral("parec"),
                        {"--device=" + PulseServer::monitor(), "--format=s16le",
                         "--rate=" + QString::number(SpeechVoice::sampleRate()), "--channels=1",
                         "--raw", "--latency-msec=20"});
        started_ = recorder_.waitForStarted(5000) && server.waitUntilSinkIsLive();
    }
    ~MonitorRecorder() {
        recorder_.kill();
        recorder_.waitForFinished(2000);
    }
    bool started() const { return started_; }
    // The loudest sample of what the sink plays during the next `duration`.
    int peakOver(std::chrono::milliseconds duration) {
        // What was played before now, also what still waits in the pipe.
        do
            recorder_.readAllStandardOutput();
        while (recorder_.waitForReadyRead(2));
        QByteArray data;
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            recorder_.waitForReadyRead(20);
            data += recorder_.readAllStandardOutput();
        }
        int peak = 0;
        for (qsizetype i = 0; i + 1 < data.size(); i += 2)
            peak =
                std::max(peak, std::abs(int(qint16(quint8(data[i]) | quint8(data[i + 1]) << 8))));
        return peak;
    }

  private:
    QProcess recorder_;
    bool started_ = false;
};

// Points libpulse at the private server for the test's life.
class ServerAddress {
  public:
    explicit ServerAddress(const QString &address) : previous_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address.toUtf8());
    }
    ~ServerAddress() { qputenv("PULSE_SERVER", previous_); }

  private:
    QByteArray previous_;
};

} // namespace

TEST(SoundServerTest, ReadingIsHeardAndPauseResumeAndStopActAtOnce) {
    PulseServer server;
    ServerAddress address(server.address());
    MonitorRecorder monitor(server);
    ASSERT_TRUE(monitor.started());

    SpeechVoice voice;
    const auto sound = voice.soundOutput();
    ASSERT_TRUE(waitFor([&] { return sound->connected(); }, 5s));
    EXPECT_LT(monitor.peakOver(200ms), 100); // nothing plays yet

    voice.speak(QStringLiteral("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？").repeated(4),
                SpeechVoice::Async);
    EXPECT_GT(monitor.peakOver(600ms), 3000);

    voice.pause();
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(monitor.peakOver(400ms), 100);
    const std::uint64_t held = sound->consumedSamples();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sound->consumedSamples(), held);

    voice.resume();
    EXPECT_GT(monitor.peakOver(600ms), 3000);

    voice.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    voice.skipSentences(INT_MAX);
    EXPECT_TRUE(voice.waitUntilDone(1000));
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(monitor.peakOver(400ms), 100);
}

TEST(SoundServerTest, AShortTextIsPlayedToItsEnd) {
    PulseServer server;
    ServerAddress address(server.address());
    SpeechVoice voice;
    const auto sound = voice.soundOutput();
    ASSERT_TRUE(waitFor([&] { return sound->connected(); }, 5s));
    const std::size_t samples = renderAlone(QStringLiteral("善。")).size();
    // Shorter than the server's prebuffer would be: it must still be played out, not held.
    const auto start = std::chrono::steady_clock::now();
    voice.speak(QStringLiteral("善。"), SpeechVoice::Async);
    ASSERT_TRUE(voice.waitUntilDone(5000));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(sound->consumedSamples(), samples * 98 / 100);
    EXPECT_GT(seconds, double(samples) / SpeechVoice::sampleRate() * 0.8); // played in real time
}
