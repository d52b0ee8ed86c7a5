#include "dataaccess/configuration.h"
#include "dataaccess/hiddentext.h"
#include "support/hidetext.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <set>

namespace {

TEST(HiddenTextTest, EachPairAfterTheFirstGivesOneCharacter) {
    struct Case {
        const char *hidden;
        const char *key;
        QString plain;
    } cases[] = {
        {"0000", "t", QStringLiteral("t")},        // c = 0 xor 't' = 116, prev 0 < c
        {"1074", "t", QString(QChar(255 - 16))},   // c = 0, prev 16 > c: 0 + 255 - 16
        {"7400", "t", QString(QChar(255))},        // prev == c: 255, not 256
        {"FF8B", "t", QString(QChar(255))},        // c = 0xFF == prev
        {"01FE", "t", QString(QChar(0x8A - 1))},   // c = 0xFE ^ 0x74 = 0x8A
        {"00000000", "ab", QStringLiteral("aba")}, // the key restarts after its last character
        {"5A", "t", QString()},                    // a single pair yields nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hidden);
        EXPECT_EQ(unhidetext(QString::fromLatin1(c.hidden), QString::fromLatin1(c.key)), c.plain);
    }
}

TEST(HiddenTextTest, TheKeyIsUsedInTurnFromItsFirstCharacter) {
    // All pairs zero: each output character is the key character itself.
    EXPECT_EQ(unhidetext(QString(20, QLatin1Char('0')), kHiddenTextKey),
              QStringLiteral("tqwnmzetq"));
    EXPECT_EQ(unhidetext(QStringLiteral("0000"), kHiddenTextKey), QStringLiteral("t"));
    // The key's whole 16-bit code takes part, not only its low byte.
    EXPECT_EQ(unhidetext(QStringLiteral("0000"), QStringLiteral("之")), QStringLiteral("之"));
    // Lower-case digits read the same.
    EXPECT_EQ(unhidetext(QStringLiteral("ff8b"), QStringLiteral("t")),
              unhidetext(QStringLiteral("FF8B"), QStringLiteral("t")));
}

TEST(HiddenTextTest, HidingAndUnhidingGiveTheTextBack) {
    QString everyCode;
    for (int code = 1; code <= 255; ++code)
        everyCode += QChar(code);
    const QString texts[] = {QStringLiteral("kelvaro-catalogue"), QStringLiteral("A"), everyCode,
                             QString(QChar(255)) + QChar(1) + QChar(255), QString()};
    for (const QString &text : texts)
        for (int seed : {0x00, 0x5A, 0xFF})
            for (const QString &key : {kHiddenTextKey, QStringLiteral("k")}) {
                SCOPED_TRACE(QStringLiteral("%1 seed %2 key %3")
                                 .arg(text.left(8))
                                 .arg(seed)
                                 .arg(key)
                                 .toStdString());
                const QString hidden = hidetext(text, key, seed);
                EXPECT_EQ(hidden.size(), 2 * (text.size() + 1));
                EXPECT_TRUE(
                    QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(hidden).hasMatch());
                if (text.isEmpty()) continue; // fewer than two pairs: nothing to unhide
                EXPECT_EQ(unhidetext(hidden, key), text);
            }
}

TEST(HiddenTextTest, AnythingButPairsOfHexDigitsIsRefused) {
    const char *bad[] = {
        "ea-a", // a sign: read as a number it would be -10
        "5A0",  // an odd number of digits
        "+5A0",
        "5A 0",
        " 5A0",
        "0x5A",
        "5G00",
        "5A\n0",
        "5A00\xef\xbc\x91\xef\xbc\x90", // full-width digits
    };
    for (const char *hidden : bad) {
        SCOPED_TRACE(hidden);
        EXPECT_THROW(unhidetext(QString::fromUtf8(hidden), kHiddenTextKey), HiddenTextError);
    }
    EXPECT_THROW(unhidetext(QStringLiteral("5A00"), QString()), HiddenTextError);
    EXPECT_THROW(hidetext(QStringLiteral("A"), QString()), HiddenTextError);
    EXPECT_EQ(unhidetext(QString(), kHiddenTextKey), QString());
}

// For each key character: every code either hides into a text that unhides to it, or is
// refused; none comes back as another character.
TEST(HiddenTextTest, EveryCodeRoundTripsOrIsRefusedForNarrowAndWideKeys) {
    struct Case {
        char16_t key;
        int reachable; // codes that hide after the seed pair 0x5A
    } cases[] = {{u't', 255},   {0xFF, 255},   {0x100, 256},
                 {0x3030, 256}, {0x4E4B, 256}, {0xFFFF, 256}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        const QString key(QChar{c.key});
        // The codes a key can reach lie within 255 of its high byte; look a little wider.
        std::set<int> codes;
        for (int code = 0; code <= 0x2FF; ++code)
            codes.insert(code);
        for (int code = (c.key & 0xFF00) - 0x200; code <= (c.key & 0xFF00) + 0x2FF; ++code)
            if (code >= 0 && code <= 0xFFFF) codes.insert(code);
        int reached = 0;
        for (const int code : codes) {
            const QString plain(QChar{char16_t(code)});
            QString hidden;
            try {
                hidden = hidetext(plain, key);
            } catch (const HiddenTextError &) {
                if (c.key < 0x100 && code >= 1 && code <= 255) ADD_FAILURE() << "refused " << code;
                continue;
            }
            ++reached;
            ASSERT_EQ(unhidetext(hidden, key), plain) << "code " << code;
        }
        EXPECT_EQ(reached, c.reachable);
    }
    // A wide key cannot make "0": its pairs XORed with the key stay near the key's own code.
    EXPECT_THROW(hidetext(QStringLiteral("0"), QStringLiteral("\u3030"), 0), HiddenTextError);
    EXPECT_EQ(hidetext(QStringLiteral("之"), QStringLiteral("之"), 0), QStringLiteral("0000"));
}

TEST(HiddenTextTest, TheConfiguredValuesUnhideToTheKnownKeysAndCredentials) {
    // The library files are encrypted with these keys and the server's account has these
    // credentials: the stored hidden texts must give exactly them.
    const Configuration config;
    struct Case {
        const char *name;
        QString hidden;
        QString plain;
        const char *known;
    } cases[] = {
        {"key 1", config.hiddenKey1, config.key1(), "Kelvaro-Wxlb-2026"},
        {"key 2", config.hiddenKey2, config.key2(), "Kelvaro-Text-26"},
        {"user", config.hiddenUser, config.serverUser(), "kelvaro_rdr"},
        {"password", config.hiddenPassword, config.serverPassword(), "Kv-Reader-Pass-26"},
        {"database", config.hiddenDatabase, config.serverDatabase(), "kelvaro"},
    };
    const QRegularExpression hex(QStringLiteral("^([0-9A-F]{2})+$"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hex.match(c.hidden).hasMatch()) << c.hidden.toStdString();
        EXPECT_EQ(c.plain, QString::fromLatin1(c.known));
    }
}

} // namespace
