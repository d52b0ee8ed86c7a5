// Reading aloud and the audio export of a 500,000-character chapter made of the full-size
// library's own text (the first chapters of its body table wx1, markers removed):
// - Synthesis: the engine alone renders the whole chapter, its samples thrown away: the baseline;
// - ExportWave, ExportMp3: the same chapter spoken into an 8 kHz file, as "全文导成MP3" does
//   (resampling and encoding beside the synthesis); each should take at most a few times the
//   baseline;
// - FirstSound: from "朗读全文" on a reader holding the chapter to the first samples handed to
//   the sound output (no sound server here: it plays into nothing at real pace); under 300 ms.
// The library folder is KELVARO_FULLSIZE (default /work/fullsize); the files are written to a
// temporary folder beside nothing else and removed.
#include "app/program.h"
#include "platform/audiofile.h"
#include "platform/dataaccess.h"
#include "platform/richedit.h"
#include "platform/speech.h"
#include "support/scripted.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kChapterChars = 500'000;

QString libraryFolder() {
    const QString folder = qEnvironmentVariable("KELVARO_FULLSIZE");
    return folder.isEmpty() ? QStringLiteral("/work/fullsize") : folder;
}

// Real text: chapter bodies of wx1 in id order, joined by line breaks, cut at 500,000.
const QString &chapter() {
    static const QString text = [] {
        TUniConnection c;
        c.ProviderName = QStringLiteral("SQLite");
        c.Database = QDir(libraryFolder()).filePath(QStringLiteral("kelva.dbx"));
        TUniQuery q;
        q.Connection = &c;
        q.SQL.SetText(QStringLiteral("select body from wx1 order by id limit 400"));
        q.Open();
        QString joined;
        while (!q.Eof() && joined.size() < kChapterChars) {
            QString body = q.FieldByName(QStringLiteral("body")).AsString();
            body.remove(QStringLiteral("[[[")).remove(QStringLiteral("]]]"));
            joined += body + QLatin1Char('\n');
            q.Next();
        }
        return joined.left(kChapterChars);
    }();
    return text;
}

// Takes every sample at once and keeps none: what the engine costs by itself.
class DiscardSink final : public AudioSink {
  public:
    DiscardSink() : AudioSink(SpeechVoice::sampleRate(), std::size_t(1) << 18) {
        thread_ = std::thread([this] {
            std::vector<std::int16_t> block;
            std::unique_lock lock(mutex_);
            for (;;) {
                changed_.wait(lock, [&] { return stopping_ || queuedLocked() > 0; });
                if (stopping_) return;
                consumed_ += takeLocked(block, std::size_t(-1));
                changed_.notify_all();
            }
        });
    }
    ~DiscardSink() override { stopThread(); }
};

void requireChapter(benchmark::State &state) {
    if (chapter().size() < kChapterChars)
        state.SkipWithError("the full-size library has no 500,000 characters in wx1");
}

void BM_Synthesis(benchmark::State &state) {
    requireChapter(state);
    for (auto _ : state) {
        SpeechVoice voice;
        const auto sink = std::make_shared<DiscardSink>();
        voice.setOutput(sink);
        voice.speak(chapter(), SpeechVoice::Async);
        voice.waitUntilDone(-1);
        state.counters["audio_s"] = double(sink->consumedSamples()) / SpeechVoice::sampleRate();
    }
}

void exportChapter(benchmark::State &state, const QString &name) {
    requireChapter(state);
    QTemporaryDir dir;
    for (auto _ : state) {
        SpeechVoice voice;
        const QString path = dir.filePath(name);
        const auto file = std::make_shared<AudioFileSink>(path, SpeechVoice::sampleRate());
        voice.setOutput(file);
        voice.speak(chapter(), SpeechVoice::Async);
        voice.waitUntilDone(-1);
        file->finish();
        state.counters["audio_s"] = double(file->consumedSamples()) / SpeechVoice::sampleRate();
        state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
        QFile::remove(path);
    }
}

void BM_ExportWave(benchmark::State &state) {
    exportChapter(state, QStringLiteral("chapter.wav"));
}

void BM_ExportMp3(benchmark::State &state) {
    exportChapter(state, QStringLiteral("chapter.mp3"));
}

// "朗读全文" on the main window, the reader holding the chapter.
void BM_FirstSound(benchmark::State &state) {
    requireChapter(state);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FormOptions options;
    options.settingsPath = dir.filePath(QStringLiteral("Kelvaro.ini"));
    options.dialogs = &dialogs;
    options.shell = &shell;
    KelvaroWindows windows = createWindows(options);
    windows.Form2->rc->SetText(chapter());
    SpeechVoice &voice = windows.tts->SpVoice1;
    const auto sound = voice.soundOutput();
    for (auto _ : state) {
        const std::uint64_t before = sound->consumedSamples();
        const auto start = std::chrono::steady_clock::now();
        windows.Form2->action(QStringLiteral("N47"))->trigger();
        while (sound->consumedSamples() == before)
            QThread::usleep(200);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        windows.Form2->action(QStringLiteral("N57"))->trigger();
        voice.waitUntilDone(-1);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Synthesis)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportWave)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportMp3)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FirstSound)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
