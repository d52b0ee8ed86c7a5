// Message boxes on the built-in skin, as the reader sees them: a style sheet's text colour does
// not pass from a dialog to the labels inside it, so a dark dialog needs its labels coloured.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text drawn in `area` of `shot`: its commonest colour is the background,
// the pixel farthest from it is the text at full strength.
double textContrast(const QImage &shot, const QRect &area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first;
    double best = 1;
    for (const auto &[rgb, n] : counts)
        best = std::max(best, contrast(rgb, background));
    return best;
}

TEST(MessageBoxTest, EveryTextOfAnErrorMessageIsReadableOnTheBuiltInSkin) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvaro"),
                    QStringLiteral("书库文件已损坏，无法读取：\n/tmp/library/kelva.dbx"));
    box.show();
    QApplication::processEvents();
    const QImage shot = box.grab().toImage();
    int labels = 0;
    for (const QLabel *label : box.findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        ++labels;
        const QRect area(label->mapTo(&box, QPoint(0, 0)), label->size());
        EXPECT_GE(textContrast(shot, area), 4.5) << label->text().toStdString();
    }
    EXPECT_EQ(labels, 1);
}

} // namespace
