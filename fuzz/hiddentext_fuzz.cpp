// unhidetext refuses what is not pairs of hex digits and otherwise yields one character per
// pair after the first; hidetext either refuses a text or hides it so that it comes back.
#include "dataaccess/hiddentext.h"
#include "support.h"
#include "support/hidetext.h"

#include <algorithm>

namespace {

bool isHexPairs(const QString &text) {
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
                      (c >= u'A' && c <= u'F');
           });
}

bool isUpperHexPairs(const QString &text) {
    return isHexPairs(text) && text == text.toUpper();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t mode = input.byte();
    const int seed = input.byte();
    const bool wide = mode & 2;
    const QString key = fuzzText(input.field(), wide);
    const QString text = fuzzText(input.rest(), wide);

    if (mode & 1) {
        const bool valid = !key.isEmpty() && isHexPairs(text);
        try {
            const QString plain = unhidetext(text, key);
            FUZZ_REQUIRE(valid);
            FUZZ_REQUIRE(plain.size() == std::max<qsizetype>(0, text.size() / 2 - 1));
        } catch (const HiddenTextError &) {
            FUZZ_REQUIRE(!valid);
        }
        return 0;
    }

    // Every text of characters 1 to 255 can be hidden with a key of characters below 256.
    const bool mustHide = !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
        return c.unicode() < 0x100;
    }) && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 1 && c.unicode() <= 0xFF;
    });
    try {
        const QString hidden = hidetext(text, key, seed);
        FUZZ_REQUIRE(hidden.size() == 2 * (text.size() + 1));
        FUZZ_REQUIRE(isUpperHexPairs(hidden));
        FUZZ_REQUIRE(hidden.left(2).toInt(nullptr, 16) == seed);
        FUZZ_REQUIRE(unhidetext(hidden, key) == text);
    } catch (const HiddenTextError &) {
        FUZZ_REQUIRE(!mustHide);
    }
    return 0;
}
