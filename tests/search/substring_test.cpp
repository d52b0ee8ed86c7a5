#include "search/substring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// Reads `body` piece by piece as a value reader would, counting the bytes asked for.
struct PieceReader {
    explicit PieceReader(const std::string &value) : body(value) {}
    const std::string &body;
    size_t bytesRead = 0;
    std::vector<std::pair<int64_t, size_t>> pieces; // offset, count
    SubstringFinder::ReadPiece reader() {
        return [this](char *to, size_t count, int64_t offset) {
            ASSERT_LE(size_t(offset) + count, body.size());
            std::memcpy(to, body.data() + offset, count);
            bytesRead += count;
            pieces.emplace_back(offset, count);
        };
    }
};

} // namespace

// Read in small pieces (so that many boundaries fall inside a short body), the needle is found
// at every byte offset, across any boundary between pieces, as the whole-body test finds it.
TEST(SubstringFinder, ANeedleAcrossTheBoundaryOfTwoPiecesIsFound) {
    const std::string needles[] = {"学而时习", "习", "𠀀", "a'%b", "时\n习", "之而不人曰也之"};
    const SubstringFinder::Pieces small{5, 2, 40};
    const std::string base = filler(120);
    std::string buffer;
    for (const std::string &needle : needles) {
        const SubstringFinder finder(needle);
        SCOPED_TRACE("needle " + needle);
        {
            PieceReader absent(base);
            EXPECT_EQ(finder.foundInPieces(int64_t(base.size()), absent.reader(), buffer, small),
                      oracle(base, needle));
        }
        for (size_t at = 0; at <= base.size(); ++at) {
            const std::string body = base.substr(0, at) + needle + base.substr(at);
            PieceReader read(body);
            ASSERT_TRUE(finder.foundInPieces(int64_t(body.size()), read.reader(), buffer, small))
                << "at " << at;
        }
        // The needle cut short at the end, over a boundary: no match.
        const std::string cut = base + needle.substr(0, needle.size() - 1);
        PieceReader read(cut);
        EXPECT_EQ(finder.foundInPieces(int64_t(cut.size()), read.reader(), buffer, small),
                  oracle(cut, needle));
    }
}

// Reading stops at the piece that holds the first occurrence; a value without one is read
// whole, once, in pieces that grow to the largest size and cover it without gaps.
TEST(SubstringFinder, ReadingStopsAtTheFirstOccurrenceAndCoversAValueWithoutOne) {
    const std::string body = filler(200'000); // 600,000 bytes
    const SubstringFinder common("之");
    PieceReader early(body);
    std::string buffer;
    EXPECT_TRUE(common.foundInPieces(int64_t(body.size()), early.reader(), buffer));
    EXPECT_EQ(early.pieces.size(), 1u);
    EXPECT_LE(early.bytesRead, 512u);

    const SubstringFinder absent("学而");
    PieceReader whole(body);
    EXPECT_FALSE(absent.foundInPieces(int64_t(body.size()), whole.reader(), buffer,
                                      SubstringFinder::Pieces{512, 8, 65536}));
    EXPECT_EQ(whole.bytesRead, body.size());
    int64_t next = 0;
    for (const auto &[offset, count] : whole.pieces) {
        EXPECT_EQ(offset, next);
        EXPECT_LE(count, 65536u);
        next = offset + int64_t(count);
    }
    EXPECT_LE(buffer.size(), 65536u + absent.needle().size());

    // Shorter than the needle: nothing is read.
    PieceReader tiny(body);
    EXPECT_FALSE(SubstringFinder("之而不人曰也之而").foundInPieces(3, tiny.reader(), buffer));
    EXPECT_EQ(tiny.bytesRead, 0u);
}
