// The full-text search's match test: whether a byte string occurs in another. On valid UTF-8
// this is exactly the test on the text, without converting anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class SubstringFinder {
  public:
    explicit SubstringFinder(std::string_view needle);

    // True when the needle occurs in `haystack` (an empty needle occurs everywhere).
    bool foundIn(std::string_view haystack) const;

    // How a long value is read: a first piece of `first` bytes, then pieces `growth` times as
    // large as the one before, at most `largest` bytes.
    struct Pieces {
        size_t first = 512; // about what a long row keeps on its table page
        size_t growth = 8;
        size_t largest = size_t(1) << 20;
    };
    // Reads `count` bytes of the value from `offset` on into `to`.
    using ReadPiece = std::function<void(char *to, size_t count, int64_t offset)>;
    // True when the needle occurs in a value of `size` bytes read piece by piece: each piece is
    // tested together with the end of the one before (the needle's length less one byte), so
    // an occurrence across two pieces is found, and the reading stops at the first one.
    // `buffer` holds the piece being tested; reusing it saves an allocation per value.
    bool foundInPieces(int64_t size, const ReadPiece &read, std::string &buffer,
                       Pieces pieces) const;
    bool foundInPieces(int64_t size, const ReadPiece &read, std::string &buffer) const {
        return foundInPieces(size, read, buffer, Pieces());
    }

    const std::string &needle() const { return needle_; }

  private:
    std::string needle_;
    // The two needle positions the vector filter compares before a full comparison: bytes
    // that vary a lot in Chinese text (continuation bytes rather than the few lead bytes).
    size_t first_ = 0, last_ = 0;
    bool vector_ = false;
};
