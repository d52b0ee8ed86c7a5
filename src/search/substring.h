// The full-text search's match test: whether a byte string occurs in another. On valid UTF-8
// this is exactly the test on the text, without converting anything.
#pragma once

#include <string>
#include <string_view>

class SubstringFinder {
  public:
    explicit SubstringFinder(std::string_view needle);

    // True when the needle occurs in `haystack` (an empty needle occurs everywhere).
    bool foundIn(std::string_view haystack) const;

    const std::string &needle() const { return needle_; }

  private:
    std::string needle_;
    // The two needle positions the vector filter compares before a full comparison: bytes
    // that vary a lot in Chinese text (continuation bytes rather than the few lead bytes).
    size_t first_ = 0, last_ = 0;
    bool vector_ = false;
};
