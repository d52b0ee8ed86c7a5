/*
 * Helpers for the speech tests. RecordingSink starts a thread in its constructor; while the sink
 * is open and samples are queued, that thread moves them all into the sink's recording.
 * renderAlone drives a fresh voice into such a sink and returns the recording. waitFor polls while
 * Qt events run. runTool, soxiInfo and waveData read exported files, either with external tools or
 * by walking the file's RIFF chunks.
 */
#include "support/speech.h"

#include "platform/speech.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

RecordingSink::RecordingSink(std::size_t lead, bool open)
    : AudioSink(SpeechVoice::sampleRate(), lead), open_(open) {
    // The thread is started last, after open_ is set, because run() reads open_ at once under the
    // mutex.
    thread_ = std::thread([this] { run(); });
}

RecordingSink::~RecordingSink() {
    // run() uses this object's members, so its thread is stopped here, before those members are
    // destroyed.
    stopThread();
}

void RecordingSink::setOpen(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    // Wakes run(), which sleeps while the sink is closed even when samples are queued.
    changed_.notify_all();
}

std::vector<std::int16_t> RecordingSink::samples() const {
    std::lock_guard lock(mutex_);
    return recorded_;
}

void RecordingSink::run() {
    std::vector<std::int16_t> block;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || (open_ && queuedLocked() > 0); });
        if (stopping_) return;
        // The count is the largest size_t, so one pass takes whatever is queued.
        takeLocked(block, std::size_t(-1));
        recorded_.insert(recorded_.end(), block.begin(), block.end());
        consumed_ += block.size();
        changed_.notify_all(); // drain() may be waiting
    }
}

std::vector<std::int16_t> renderAlone(const QString &text,
                                      const std::function<void(SpeechVoice &)> &prepare) {
    SpeechVoice voice;
    if (prepare) prepare(voice);
    const auto sink = std::make_shared<RecordingSink>();
    voice.setOutput(sink);
    voice.speak(text, SpeechVoice::Async);
    EXPECT_TRUE(voice.waitUntilDone(60000));
    return sink->samples();
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

QString runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                      << " failed: " << process.errorString().toStdString() << "\n"
                      << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(1000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

SoundFileInfo soxiInfo(const QString &path) {
    SoundFileInfo info;
    // A failed soxi call gives a null string, which toInt turns into 0. A failed -s call therefore
    // leaves samples at 0, not at its default of -1.
    info.rate = runTool(QStringLiteral("soxi"), {QStringLiteral("-r"), path}).toInt();
    info.channels = runTool(QStringLiteral("soxi"), {QStringLiteral("-c"), path}).toInt();
    info.bits = runTool(QStringLiteral("soxi"), {QStringLiteral("-b"), path}).toInt();
    info.encoding = runTool(QStringLiteral("soxi"), {QStringLiteral("-e"), path});
    info.samples = runTool(QStringLiteral("soxi"), {QStringLiteral("-s"), path}).toLongLong();
    return info;
}

QByteArray waveData(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return {};
    qsizetype at = 12;
    // Chunks start after the 12-byte RIFF header. Each has an 8-byte header holding an id and a
    // little-endian size, and a chunk of odd size is followed by a pad byte. A 5-byte chunk at 12
    // therefore puts the next one at 12 + 8 + 5 + 1 = 26.
    while (at + 8 <= bytes.size()) {
        const quint32 size = quint32(quint8(bytes[at + 4])) | quint32(quint8(bytes[at + 5])) << 8 |
                             quint32(quint8(bytes[at + 6])) << 16 |
                             quint32(quint8(bytes[at + 7])) << 24;
        // mid clamps to the end, so a size past the end of the file gives only the bytes that are
        // there.
        if (bytes.mid(at, 4) == "data") return bytes.mid(at + 8, qsizetype(size));
        at += 8 + qsizetype(size) + (size & 1);
    }
    return {};
}
