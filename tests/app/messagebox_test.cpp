// Message boxes on the built-in skin, as the reader sees them.
#include "support/ink.h"

#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, EveryTextOfAnErrorMessageIsReadableOnTheBuiltInSkin) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvaro"),
                    QStringLiteral("书库文件已损坏，无法读取：\n/tmp/library/kelva.dbx"));
    box.show();
    // Empty or hidden labels are skipped. The expected total of one means only the message text
    // label is both visible and non-empty.
    int labels = 0;
    for (QLabel *label : box.findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        ++labels;
        const InkSample s = sampleWidget(label);
        // Each counted label's sampled contrast ratio must reach kTextContrast. describe(s) adds
        // the sample to the failure message.
        EXPECT_GE(s.ratio, kTextContrast) << label->text().toStdString() << ": " << describe(s);
    }
    EXPECT_EQ(labels, 1);
}

} // namespace
