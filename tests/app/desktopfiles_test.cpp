/*
 * Checks the desktop data kept under the source tree's data folder. Each fixed-size PNG of the
 * hicolor theme must have its nominal size, transparent corners and an opaque centre. The scalable
 * SVG must declare a 256-square viewBox. The program icon must render at 48 pixels, and the
 * metainfo release must equal the program's file version. The files are read straight from kData,
 * so no installed theme is involved.
 */
#include "app/program.h"
#include "support/paths.h"
#include "web/weblinks.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// kData ends with a slash, so the relative paths below are joined by plain concatenation.
const QString kData = sourcePath(QStringLiteral("data/"));

TEST(DesktopIcon, EachSizeOfTheThemeIsDrawnAtItsSize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage icon(
            kData +
            QStringLiteral("icons/hicolor/%1x%1/apps/example.kelvaro.Kelvaro.png").arg(size));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        // Rounded corners on a transparent ground, an opaque middle.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        // For size 16 this samples the corner (15,15) and the centre (8,8).
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
    QFile svg(kData + "icons/hicolor/scalable/apps/example.kelvaro.Kelvaro.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("viewBox=\"0 0 256 256\""));
}

TEST(DesktopIcon, TheWindowsCarryTheProgramsIcon) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

TEST(DesktopMetadata, TheReleaseIsTheProgramsVersion) {
    QFile metainfo(kData + "example.kelvaro.Kelvaro.metainfo.xml");
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(metainfo.readAll());
    const QString release =
        QRegularExpression("<release version=\"([^\"]+)\"").match(xml).captured(1);
    EXPECT_EQ(release.toStdString(), weblinks::kFileVersion);
}

} // namespace
