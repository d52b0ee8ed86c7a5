// Shared by the fuzz targets: reading fields out of the fuzzer's bytes, and stopping on a
// broken property so that libFuzzer keeps the input that broke it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Ends the run when `ok` is false, naming the property; libFuzzer saves the input.
#define FUZZ_REQUIRE(ok)                                                                           \
    do {                                                                                           \
        if (!(ok)) {                                                                               \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #ok);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The fuzzer's bytes as a few fields: single bytes, then byte strings separated by a NUL,
// the last one running to the end.
class FuzzInput {
  public:
    FuzzInput(const uint8_t *data, size_t size)
        : data_(reinterpret_cast<const char *>(data)), size_(size) {}

    uint8_t byte() { return pos_ < size_ ? uint8_t(data_[pos_++]) : 0; }

    QByteArray field() {
        size_t end = pos_;
        while (end < size_ && data_[end] != '\0')
            ++end;
        QByteArray bytes(data_ + pos_, qsizetype(end - pos_));
        pos_ = end < size_ ? end + 1 : end;
        return bytes;
    }

    QByteArray rest() {
        QByteArray bytes(data_ + pos_, qsizetype(size_ - pos_));
        pos_ = size_;
        return bytes;
    }

  private:
    const char *data_;
    size_t size_;
    size_t pos_ = 0;
};

// Text of a field: UTF-8, or when `wide` its bytes taken as UTF-16 code units, which reach
// every 16-bit code (lone surrogates included).
inline QString fuzzText(const QByteArray &bytes, bool wide) {
    if (!wide) return QString::fromUtf8(bytes);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return text;
}
