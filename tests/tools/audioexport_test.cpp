// The audio export ("全文导成MP3", "导出MP3") on the real engine, read back with soxi and mpg123.
#include "platform/audiofile.h"
#include "platform/richedit.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "support/speech.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSlider>

#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

const QString kPassage =
    QStringLiteral("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？");

class AudioExportTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
        out = QDir(dir.path()).filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    QString target(const QString &name) const { return QDir(out).filePath(name); }
    // Every entry of the output folder, hidden ones included.
    QStringList outFolder() const {
        return QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Exports the reader's text to `name` through "全文导成MP3".
    TForm2 &exportReader(const QString &text, const QString &name) {
        TForm2 &f = windows.Form2 ? *windows.Form2 : makeForm();
        f.rc->SetText(text);
        dialogs.saveAnswers.push_back(name);
        f.action("MP1")->trigger();
        return f;
    }
    SpeechVoice &voice() { return windows.tts->SpVoice1; }
    std::unique_ptr<TestLibrary> library;
    QString out;
};

} // namespace

TEST_F(AudioExportTest, WaveFileIs8kHz8BitUnsignedMono) {
    const std::size_t rendered = renderAlone(kPassage).size();
    exportReader(kPassage, target("孔子.wav"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.first().text.toStdString();
    const QString file = target("孔子.wav");
    const SoundFileInfo info = soxiInfo(file);
    EXPECT_EQ(info.rate, 8000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.encoding, QStringLiteral("Unsigned Integer PCM"));
    // The same speech at 8,000 samples a second: one byte a sample, 8,000 bytes a second.
    const double seconds = double(rendered) / SpeechVoice::sampleRate();
    EXPECT_NEAR(double(info.samples), seconds * 8000, seconds * 8000 * 0.03);
    EXPECT_EQ(waveData(file).size(), info.samples);
    EXPECT_EQ(outFolder(), QStringList{"孔子.wav"}); // no temporary file left
}

TEST_F(AudioExportTest, Mp3NameGetsRealMpegAudio) {
    exportReader(kPassage, target("a.mp3"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.first().text.toStdString();
    QFile file(target("a.mp3"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    EXPECT_FALSE(head.startsWith("RIFF")); // no wave audio under an .mp3 name
    // An MPEG audio frame header: 11 sync bits, then version bits 00 (MPEG-2.5), layer III.
    ASSERT_EQ(head.size(), 4);
    EXPECT_EQ(quint8(head[0]), 0xFF);
    EXPECT_EQ(quint8(head[1]) & 0xE0, 0xE0);
    EXPECT_EQ((quint8(head[1]) >> 3) & 3, 0); // MPEG-2.5
    EXPECT_EQ((quint8(head[1]) >> 1) & 3, 1); // layer III

    // A decoder reads it back as 8 kHz mono of the speech's length.
    const QString decoded = QDir(dir.path()).filePath(QStringLiteral("decoded.wav"));
    runTool(QStringLiteral("mpg123"),
            {QStringLiteral("-q"), QStringLiteral("-w"), decoded, target("a.mp3")});
    const SoundFileInfo info = soxiInfo(decoded);
    EXPECT_EQ(info.rate, 8000);
    EXPECT_EQ(info.channels, 1);
    const double seconds = double(renderAlone(kPassage).size()) / SpeechVoice::sampleRate();
    EXPECT_NEAR(double(info.samples) / 8000, seconds, 0.2);
    EXPECT_LT(file.size(), qint64(seconds * 8000) / 2); // compressed, not 8,000 bytes a second
}

TEST_F(AudioExportTest, EmptyTextGivesAFileWithoutSpeech) {
    exportReader(QString(), target("empty.wav"));
    ASSERT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(soxiInfo(target("empty.wav")).samples, 0);
    EXPECT_TRUE(waveData(target("empty.wav")).isEmpty());

    windows.tts->Memo1->SetText(QString());
    dialogs.saveAnswers.push_back(target("empty.mp3"));
    windows.tts->Button3->click();
    ASSERT_TRUE(dialogs.messages.isEmpty());
    // Still a valid MPEG stream, which a decoder reads as (next to) no sound.
    const QString decoded = QDir(dir.path()).filePath(QStringLiteral("decoded.wav"));
    runTool(QStringLiteral("mpg123"),
            {QStringLiteral("-q"), QStringLiteral("-w"), decoded, target("empty.mp3")});
    EXPECT_LE(soxiInfo(decoded).samples, 8000 * 3 / 10); // an encoder frame of silence at most
}

TEST_F(AudioExportTest, RateAndVolumeShapeTheExport) {
    makeForm();
    exportReader(kPassage, target("normal.wav"));
    windows.tts->tbRate->setValue(6); // moved, not saved
    exportReader(kPassage, target("fast.wav"));
    windows.tts->tbRate->setValue(0);
    windows.tts->tbVolume->setValue(0);
    exportReader(kPassage, target("silent.wav"));
    ASSERT_TRUE(dialogs.messages.isEmpty());

    const QByteArray normal = waveData(target("normal.wav"));
    const QByteArray fast = waveData(target("fast.wav"));
    const QByteArray silent = waveData(target("silent.wav"));
    EXPECT_LT(fast.size(), normal.size() * 3 / 4);
    EXPECT_GT(silent.size(), normal.size() * 9 / 10); // as long, but silent
    const auto spread = [](const QByteArray &data) {
        int low = 255, high = 0;
        for (char c : data) {
            low = std::min(low, int(quint8(c)));
            high = std::max(high, int(quint8(c)));
        }
        return high - low;
    };
    EXPECT_GT(spread(normal), 100);
    EXPECT_LE(spread(silent), 1); // 8-bit unsigned silence sits at 128
}

TEST_F(AudioExportTest, SaveDialogProposesTheLastNameAndReplacesWithoutAsking) {
    TForm2 &f = makeForm();
    QFile old(target("x.wav"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file of that name");
    old.close();

    exportReader(kPassage, target("x.wav"));
    ASSERT_TRUE(dialogs.lastSaveRequest);
    EXPECT_EQ(dialogs.lastSaveRequest->filter, QStringLiteral("MP3文件 (*.mp3);;WAV文件 (*.wav)"));
    EXPECT_EQ(dialogs.lastSaveRequest->defaultSuffix, QStringLiteral("wav"));
    EXPECT_FALSE(dialogs.lastSaveRequest->confirmOverwrite);
    EXPECT_TRUE(dialogs.lastSaveRequest->defaultName.isEmpty());
    EXPECT_EQ(soxiInfo(target("x.wav")).rate, 8000); // replaced
    EXPECT_TRUE(dialogs.confirmations.isEmpty());

    // Both commands share the dialog: the read-aloud window proposes the name chosen last,
    // and a name typed without an extension becomes a wave file.
    dialogs.saveAnswers.push_back(target("no-extension"));
    windows.tts->Button3->click();
    EXPECT_EQ(dialogs.lastSaveRequest->defaultName, target("x.wav"));
    EXPECT_EQ(soxiInfo(target("no-extension.wav")).rate, 8000);
    f.action("MP1")->trigger(); // cancelled: nothing happens
    EXPECT_EQ(dialogs.lastSaveRequest->defaultName, target("no-extension.wav"));
    EXPECT_EQ(dialogs.saveDialogs, 3);
    EXPECT_EQ(dialogs.progressDialogs.size(), 2);
}

TEST_F(AudioExportTest, ProgressGrowsToTheWholeText) {
    exportReader(kPassage.repeated(20), target("long.wav"));
    ASSERT_TRUE(dialogs.messages.isEmpty());
    ASSERT_EQ(dialogs.progressDialogs.size(), 1);
    EXPECT_TRUE(dialogs.progressDialogs[0].startsWith(QStringLiteral("导出语音文件|")));
    EXPECT_TRUE(dialogs.progressDialogs[0].endsWith(QDir::toNativeSeparators(target("long.wav"))));
    const std::vector<double> &shares = dialogs.progressShares;
    ASSERT_GE(shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
    EXPECT_TRUE(std::any_of(shares.begin(), shares.end(), [](double s) { return s > 0 && s < 1; }));
    EXPECT_EQ(dialogs.progressHung, 0);
}

TEST_F(AudioExportTest, CancelLeavesNoFileUnderTheChosenName) {
    dialogs.cancelProgressAt = 0.2;
    exportReader(kPassage.repeated(40), target("cancelled.mp3"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(outFolder().isEmpty());
    EXPECT_TRUE(voice().waitUntilDone(1000));

    // An older file of the chosen name stays as it was.
    QFile old(target("kept.wav"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    exportReader(kPassage.repeated(40), target("kept.wav"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "older");
    EXPECT_EQ(outFolder(), QStringList{"kept.wav"});
}

TEST_F(AudioExportTest, UnwritableFolderReachesTheErrorReport) {
    // Tests may run as root, who may write anywhere: a "folder" that is a file cannot hold one.
    QFile blocker(target("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString name = target("not-a-folder/speech.wav");
    exportReader(kPassage, name);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("无法写入文件“")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(QDir::toNativeSeparators(name)));
    EXPECT_EQ(outFolder(), QStringList{"not-a-folder"});
    EXPECT_TRUE(dialogs.progressDialogs.isEmpty());

    // The voice still reads aloud.
    const auto sound = voice().soundOutput();
    windows.Form2->action("N47")->trigger();
    EXPECT_TRUE(waitFor([&] { return sound->consumedSamples() > 0; }));
    windows.Form2->action("N57")->trigger();
}

TEST_F(AudioExportTest, FullDiskReachesTheErrorReportAndLeavesNothing) {
    // A file size limit fails the writes as a full disk does.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limit = previous;
    limit.rlim_cur = 20000; // under three seconds of 8 kHz audio
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    exportReader(kPassage.repeated(3), target("full.wav"));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("无法写入文件“")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(outFolder().isEmpty());
    EXPECT_EQ(dialogs.progressHung, 0);
}

TEST_F(AudioExportTest, AfterAnExportReadingIsHeardAgain) {
    exportReader(kPassage, target("a.wav"));
    const auto sound = voice().soundOutput();
    windows.Form2->action("N47")->trigger();
    EXPECT_TRUE(waitFor([&] { return sound->consumedSamples() > 0; }));
    windows.Form2->action("N57")->trigger();
    EXPECT_TRUE(voice().waitUntilDone(1000));
}

TEST(AudioFileSinkTest, FormatFollowsTheExtension) {
    EXPECT_EQ(AudioFileSink::formatFor("a.mp3"), AudioFileSink::Format::Mp3);
    EXPECT_EQ(AudioFileSink::formatFor("A.MP3"), AudioFileSink::Format::Mp3);
    EXPECT_EQ(AudioFileSink::formatFor("a.wav"), AudioFileSink::Format::Wave);
    EXPECT_EQ(AudioFileSink::formatFor("a.mp3.wav"), AudioFileSink::Format::Wave);
    EXPECT_EQ(AudioFileSink::formatFor("mp3"), AudioFileSink::Format::Wave);
}
