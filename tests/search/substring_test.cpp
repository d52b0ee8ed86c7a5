#include "search/substring.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The plain byte search the finder must agree with.
bool oracle(const std::string &haystack, const std::string &needle) {
    return haystack.find(needle) != std::string::npos;
}

// Chinese text long enough for the vector path (blocks of 64 starting positions) and its tail.
std::string filler(size_t characters) {
    const std::string pool[] = {"之", "而", "不", "人", "曰", "也", "其", "以", "为", "于"};
    std::string out;
    for (size_t i = 0; i < characters; ++i)
        out += pool[(i * 7 + i / 3) % 10];
    return out;
}

} // namespace

TEST(SubstringFinder, FindsTheNeedleAtEveryPositionOfALongBody) {
    const std::string needles[] = {"学而时习",    "习", "学而时习之不亦说乎",    "𠀀",
                                   "a",           "'%", "\xE4\xB9\xA0" /* 习 */, "时\n习",
                                   "之而不人曰也"};
    for (const std::string &needle : needles)
        for (const size_t length : {0u, 1u, 20u, 63u, 64u, 65u, 130u, 400u}) {
            const std::string body = filler(length);
            // Absent, then at each byte offset (also the ones inside a character).
            SCOPED_TRACE("needle " + needle + " body bytes " + std::to_string(body.size()));
            const SubstringFinder finder(needle);
            EXPECT_EQ(finder.foundIn(body), oracle(body, needle));
            for (size_t at = 0; at <= body.size(); ++at) {
                const std::string with = body.substr(0, at) + needle + body.substr(at);
                ASSERT_TRUE(finder.foundIn(with)) << "at " << at;
            }
        }
}

TEST(SubstringFinder, PartsOfTheNeedleAndNearMissesAreNotMatches) {
    const std::string body = filler(300);
    struct Case {
        std::string haystack, needle;
    };
    const Case cases[] = {
        // The needle cut short at the end of the body.
        {body + "学而时", "学而时习"},
        {body + "学而时\xE4\xB9", "学而时习"},
        // First and last bytes agree, the middle does not.
        {body + "学X时习" + body, "学而时习"},
        // A character whose last bytes are those of the needle's first character.
        {body + "\xE5\xAD" + body, "学"},
        {body.substr(0, 5), "之而不人曰也之而不人曰也"},
        {"", "之"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.needle);
        EXPECT_FALSE(SubstringFinder(c.needle).foundIn(c.haystack));
        EXPECT_FALSE(oracle(c.haystack, c.needle));
    }
    EXPECT_TRUE(SubstringFinder("").foundIn(""));
    EXPECT_TRUE(SubstringFinder("").foundIn(body));
}
