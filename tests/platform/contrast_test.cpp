#include "platform/contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(ContrastTest, RatiosAsTheGuidelinesGiveThem) {
    const struct {
        const char *a, *b;
        double ratio;
    } cases[] = {
        {"#000000", "#ffffff", 21.0}, {"#ffffff", "#ffffff", 1.0},
        {"#777777", "#ffffff", 4.48}, // the grey just short of 4.5:1 on white
        {"#767676", "#ffffff", 4.54}, // and the one just past it
        {"#308cc6", "#ffffff", 3.69}, // marked passages in Qt's own highlight, on white
        {"#000000", "#16232e", 1.31}, // black labels on the old dark dialogs
        {"#0000ff", "#ffffff", 8.59}, {"#ff0000", "#ffffff", 4.00},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " on " + c.b);
        EXPECT_NEAR(contrastRatio(QColor(c.a), QColor(c.b)), c.ratio, 0.01);
        EXPECT_DOUBLE_EQ(contrastRatio(QColor(c.a), QColor(c.b)),
                         contrastRatio(QColor(c.b), QColor(c.a)));
    }
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1.0);
    EXPECT_NEAR(relativeLuminance(QColor("#808080")), 0.2159, 0.0001);
}

TEST(ContrastTest, ReadableColoursKeepTheirHueAndJustReachTheRatio) {
    const struct {
        const char *color, *background;
        bool darker; // the result is darker than the colour (else lighter or the same)
    } cases[] = {
        {"#308cc6", "#ffffff", true},  // highlight on white: darkened
        {"#d8eef2", "#ffffff", true},  // a dark skin's light text on the white reader
        {"#1f7f8c", "#0f1b24", false}, // a dark highlight on a dark pane: lightened
        {"#8a8a8a", "#767676", true},  // on mid grey only black reaches it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.color) + " on " + c.background);
        const QColor in(c.color), bg(c.background);
        ASSERT_LT(contrastRatio(in, bg), kTextContrast);
        const QColor out = readableOn(in, bg);
        EXPECT_GE(contrastRatio(out, bg), kTextContrast);
        EXPECT_LT(contrastRatio(out, bg), kTextContrast + 0.3) << out.name().toStdString();
        EXPECT_EQ(relativeLuminance(out) < relativeLuminance(in), c.darker);
        if (in.hsvSaturation() > 40) {
            EXPECT_NEAR(out.hsvHue(), in.hsvHue(), 4);
        }
    }
    // A colour that already reads well stays as it is.
    EXPECT_EQ(readableOn(QColor("#1a1a1a"), Qt::white), QColor("#1a1a1a"));
    EXPECT_EQ(readableOn(QColor("#ffffff"), QColor("#16232e")), QColor("#ffffff"));
    // A ratio nothing reaches gives whichever of black and white contrasts more.
    EXPECT_EQ(readableOn(QColor("#888888"), QColor("#777777"), 15.0), QColor(Qt::black));
    EXPECT_EQ(readableOn(QColor("#888888"), QColor("#333333"), 15.0), QColor(Qt::white));
}

TEST(ContrastTest, BodyTextIsTheColourWhereItReadsWellElseBlackOrWhite) {
    const struct {
        const char *color, *background, *shown;
    } cases[] = {
        {"#1a1a1a", "#ffffff", "#1a1a1a"}, // a light skin's text on the white page
        {"#d8eef2", "#ffffff", "#000000"}, // a dark skin's
        {"#5a5a5a", "#ffffff", "#000000"}, // just short of 7:1
        {"#000000", "#101820", "#ffffff"}, // on a dark page the user chose
        {"#e0e8f0", "#101820", "#e0e8f0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.color) + " on " + c.background);
        EXPECT_EQ(bodyTextOn(QColor(c.color), QColor(c.background)), QColor(c.shown));
    }
}

} // namespace
