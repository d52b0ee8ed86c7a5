/*
 * Writes synthesised speech to a hidden temporary file beside the chosen path, then renames it
 * over that path. The constructor creates the file and sets up a libsoxr resampler to 8 kHz, plus
 * either libsndfile wave output or a LAME MP3 stream. It then starts run() on a writer thread,
 * which takes queued samples under mutex_ and releases the lock while Encoder resamples and
 * encodes them. finish() sets finishing_, joins the thread (which flushes and closes the file) and
 * renames the file. abandon() stops the thread and deletes the temporary file.
 */
#include "platform/audiofile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <lame/lame.h>
#include <sndfile.h>
#include <soxr.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Enough audio waiting for the writer that resampling and encoding run in long strides while
// the synthesis goes on beside them.
constexpr std::size_t kFileLead = 1 << 18;
// At most this many samples (16,384) are taken from the queue per turn of run().
constexpr std::size_t kStride = 1 << 14;
// 8 kHz speech in MPEG-2.5 layer III: 16 kbit/s keeps it clear at a sixth of the wave's size.
constexpr int kMp3Kbps = 16;

QString systemError(int error) {
    return qt_error_string(error);
}

QString cannotWrite(const QString &path, const QString &why) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}

[[noreturn]] void fail(const QString &text) {
    throw AudioFileError(text.toStdString());
}

} // namespace

// Owned by the writer thread while it runs, by the owning thread before and after.
struct AudioFileSink::Encoder {
    // Holds the raw descriptor only until sndfile or fdopen takes it over. It is then set to -1,
    // so close() never closes it twice.
    int fd = -1;
    soxr_t resampler = nullptr;
    SNDFILE *wave = nullptr;
    FILE *mp3 = nullptr;
    lame_global_flags *lame = nullptr;
    std::vector<std::int16_t> resampled;
    std::vector<unsigned char> encoded;
    // Output samples per input sample. For example, 22,050 Hz input gives 8000/22050 ≈ 0.363.
    double ratio = 1;

    ~Encoder() { close(); }

    // Each handle is released and nulled, so complete(), the failure paths and the destructor can
    // all call this safely in any order.
    void close() {
        if (resampler) soxr_delete(resampler);
        resampler = nullptr;
        if (lame) lame_close(lame);
        lame = nullptr;
        if (wave) sf_close(wave);
        wave = nullptr;
        if (mp3) std::fclose(mp3);
        mp3 = nullptr;
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    // Resamples `samples` (or, with null, what the resampler still holds) and writes the result.
    bool put(const std::int16_t *samples, std::size_t count, QString &error) {
        // Room for the expected output plus 64 spare samples. For example, 16,384 samples at ratio
        // 0.363 gives 5,944 + 64 = 6,008.
        resampled.resize(std::size_t(double(count) * ratio) + 64);
        std::size_t used = 0;
        for (;;) {
            std::size_t in = 0, out = 0;
            const soxr_error_t e =
                soxr_process(resampler, samples ? samples + used : nullptr, count - used, &in,
                             resampled.data(), resampled.size(), &out);
            if (e) {
                error = QString::fromUtf8(e);
                return false;
            }
            used += in;
            if (out > 0 && !encode(resampled.data(), out, error)) return false;
            // With input, the loop stops once all input is used and the output buffer was not
            // filled (a full buffer may mean more is waiting). When flushing, it loops until
            // nothing more comes out.
            if (samples ? used >= count && out < resampled.size() : out == 0) return true;
        }
    }

    bool encode(const std::int16_t *samples, std::size_t count, QString &error) {
        if (wave) {
            // errno is cleared first so a stale value is not reported. A system error, when set,
            // replaces sndfile's own text.
            errno = 0;
            if (sf_write_short(wave, samples, sf_count_t(count)) != sf_count_t(count)) {
                error = QString::fromUtf8(sf_strerror(wave));
                if (errno) error = systemError(errno);
                return false;
            }
            return true;
        }
        // Room for the encoder's worst-case output for count samples.
        encoded.resize(count + count / 4 + 7200);
        // The same buffer is passed for both channels; the encoder was set to one channel.
        const int n = lame_encode_buffer(lame, samples, samples, int(count), encoded.data(),
                                         int(encoded.size()));
        if (n < 0) {
            error = QStringLiteral("MP3 encoder error %1").arg(n);
            return false;
        }
        return writeMp3(n, error);
    }

    bool writeMp3(int n, QString &error) {
        errno = 0;
        if (n > 0 && std::fwrite(encoded.data(), 1, std::size_t(n), mp3) != std::size_t(n)) {
            // EIO stands in when fwrite failed without setting errno.
            error = systemError(errno ? errno : EIO);
            return false;
        }
        return true;
    }

    // Flushes the resampler and the encoder and closes the file.
    bool complete(QString &error) {
        // The resampler's tail must reach the encoder before LAME itself is flushed, or the last
        // samples would be lost.
        if (!put(nullptr, 0, error)) return false;
        if (lame) {
            encoded.resize(7200);
            const int n = lame_encode_flush(lame, encoded.data(), int(encoded.size()));
            if (n < 0 || !writeMp3(n, error)) return false;
            errno = 0;
            if (std::fflush(mp3) != 0) {
                error = systemError(errno ? errno : EIO);
                return false;
            }
            // Buffered bytes can still fail to write at close. mp3 is nulled before the check so
            // close() does not fclose it again.
            const int closed = std::fclose(mp3);
            mp3 = nullptr;
            if (closed != 0) {
                error = systemError(errno ? errno : EIO);
                return false;
            }
        } else {
            // The wave header gets its final sizes on close.
            sf_write_sync(wave);
            // wave is nulled whatever sf_close returns, for the same reason.
            const int e = sf_close(wave);
            wave = nullptr;
            if (e != 0) {
                error = QString::fromUtf8(sf_error_number(e));
                return false;
            }
        }
        // Releases the resampler and encoder; the file handles are already null here.
        close();
        return true;
    }
};

AudioFileSink::Format AudioFileSink::formatFor(const QString &path) {
    // Case does not matter: "a.MP3" gives Mp3, while "a.wav", "a" or anything else gives Wave.
    return path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ? Format::Mp3 : Format::Wave;
}

AudioFileSink::AudioFileSink(const QString &path, int inputRate)
    : AudioSink(inputRate, kFileLead), path_(QFileInfo(path).absoluteFilePath()),
      format_(formatFor(path)), encoder_(std::make_unique<Encoder>()) {
    // Beside the chosen file, so the final rename stays on one file system. Created with the
    // usual permissions (0666 less the umask), as the file would be if written directly.
    const QFileInfo target(path_);
    // The temporary name has the form "<dir>/.<name>.<8 hex digits>.part".
    const QString base = target.dir().filePath(QLatin1Char('.') + target.fileName());
    int error = 0;
    // Up to 16 random names are tried. Only EEXIST leads to another try; any other error stops at
    // once.
    for (int attempt = 0; attempt < 16 && encoder_->fd < 0; ++attempt) {
        temporary_ =
            base + QStringLiteral(".%1.part")
                       .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        encoder_->fd = ::open(QFile::encodeName(temporary_).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // errno is saved right away, before anything else can change it.
        error = errno;
        if (encoder_->fd < 0 && error != EEXIST) break;
    }
    // Nothing was created, so there is nothing to remove before throwing.
    if (encoder_->fd < 0) fail(cannotWrite(path_, systemError(error)));

    // A throwing constructor never runs the destructor, so each failure from here on must close
    // the handles and remove the file itself. No thread exists yet.
    const auto failHere = [&](const QString &why) {
        encoder_->close();
        ::unlink(QFile::encodeName(temporary_).constData());
        fail(cannotWrite(path_, why));
    };
    soxr_error_t soxrError = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    // One channel of interleaved 16-bit samples in and out, at medium quality.
    encoder_->resampler = soxr_create(inputRate, kFileRate, 1, &soxrError, &io, &quality, nullptr);
    if (!encoder_->resampler) failHere(QString::fromUtf8(soxrError));
    encoder_->ratio = double(kFileRate) / double(inputRate);

    if (format_ == Format::Wave) {
        SF_INFO info{};
        info.samplerate = kFileRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        // SF_TRUE makes sf_close close the descriptor.
        encoder_->wave = sf_open_fd(encoder_->fd, SFM_WRITE, &info, SF_TRUE);
        if (!encoder_->wave) failHere(QString::fromUtf8(sf_strerror(nullptr)));
        encoder_->fd = -1; // closed with the sound file
    } else {
        encoder_->mp3 = ::fdopen(encoder_->fd, "wb");
        if (!encoder_->mp3) failHere(systemError(errno));
        encoder_->fd = -1; // closed with the stream
        lame_global_flags *lame = lame_init();
        encoder_->lame = lame;
        if (!lame) failHere(QStringLiteral("MP3 encoder unavailable"));
        lame_set_in_samplerate(lame, kFileRate);
        lame_set_out_samplerate(lame, kFileRate);
        lame_set_num_channels(lame, 1);
        lame_set_mode(lame, MONO);
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, kMp3Kbps);
        lame_set_quality(lame, 5);
        lame_set_bWriteVbrTag(lame, 0); // constant rate: no info frame to patch at the end
        if (lame_init_params(lame) < 0) failHere(QStringLiteral("MP3 encoder refused 8 kHz mono"));
    }
    // The thread starts only after every failure path, so a throw never leaves a thread running.
    thread_ = std::thread([this] { run(); });
}

AudioFileSink::~AudioFileSink() {
    // Removes the temporary file unless finish() already renamed or removed it.
    abandon();
}

void AudioFileSink::run() {
    std::vector<std::int16_t> block;
    QString error;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || finishing_ || queuedLocked() > 0; });
        if (stopping_) return;
        // Finishing waits until the queue is empty, so queued audio is written before the file is
        // completed.
        if (queuedLocked() == 0) { // finishing
            lock.unlock();
            // The lock is released during the slow flush so other threads are not held up.
            const bool ok = encoder_->complete(error);
            lock.lock();
            if (!ok) failLocked(cannotWrite(path_, error));
            changed_.notify_all();
            return;
        }
        const std::size_t n = takeLocked(block, kStride);
        // The taken samples are counted as in the device while the lock is released, then moved to
        // consumed_.
        inDevice_ += n;
        lock.unlock();
        const bool ok = encoder_->put(block.data(), n, error);
        lock.lock();
        // The subtraction is clamped so the count never goes below zero.
        inDevice_ = inDevice_ >= n ? inDevice_ - n : 0;
        consumed_ += n;
        if (!ok) {
            failLocked(cannotWrite(path_, error));
            return;
        }
        // drain() waits for the queue to empty, so waiters are woken here.
        if (queuedLocked() == 0) changed_.notify_all(); // drain() may be waiting
    }
}

void AudioFileSink::finish() {
    // done_ set means the file was already renamed or removed; a second call does nothing.
    if (done_) return;
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    // The thread exits only after completing the file or recording a failure.
    if (thread_.joinable()) thread_.join();
    const QByteArray temporary = QFile::encodeName(temporary_);
    QString error;
    // A failure recorded by the writer thread takes precedence. Otherwise rename replaces any
    // existing file at path_, which works because both names are in the same folder.
    if (failed()) {
        error = failure();
    } else if (std::rename(temporary.constData(), QFile::encodeName(path_).constData()) != 0) {
        error = QStringLiteral("无法保存文件“%1”：%2")
                    .arg(QDir::toNativeSeparators(path_), systemError(errno));
    }
    // Set before throwing, so the later abandon() in the destructor does not unlink a second time.
    done_ = true;
    if (!error.isEmpty()) {
        encoder_->close();
        ::unlink(temporary.constData());
        fail(error);
    }
}

void AudioFileSink::abandon() {
    // The thread is stopped before the file is closed or removed, because the Encoder belongs to
    // it while it runs.
    stopThread();
    if (done_) return;
    done_ = true;
    encoder_->close();
    ::unlink(QFile::encodeName(temporary_).constData());
}
