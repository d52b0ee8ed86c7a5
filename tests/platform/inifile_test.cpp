/*
 * Checks IniFile, which reads and writes one UTF-8 file in CRLF lines and keeps sections apart.
 * Writing a key replaces its value in place. A missing file or key, or a value that is not a whole
 * integer, returns the caller's default. Lines the class did not write, and other sections,
 * survive a write. Line breaks inside a value are flattened so that one value is always one line.
 * A write that cannot reach the file returns false. Each test works in its own QTemporaryDir.
 */
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Name of the section that every test writes to.
const QString kSection = QStringLiteral("Kelvaro");

TEST(IniFileTest, ChineseKeysRoundTripAndStayReadableInTheFile) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Kelvaro.ini")));
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("最后检索"), QStringLiteral("李白 杜甫")));
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("文字颜色"), QStringLiteral("-16777208")));
    // Rewrites the first key; the file check below shows it keeps its first place instead of
    // moving to the end.
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("最后检索"), QStringLiteral("蘇軾")));
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("最后检索"), QString()),
              QStringLiteral("蘇軾"));
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("文字颜色"), 0), -16777208);

    QFile file(ini.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Exact bytes on disk: the section header, then the keys in first-write order, each line
    // ending in CRLF, and the Chinese text as plain UTF-8.
    EXPECT_EQ(text, QStringLiteral("[Kelvaro]\r\n最后检索=蘇軾\r\n文字颜色=-16777208\r\n"));
}

TEST(IniFileTest, DefaultsForMissingFileKeyAndNonIntegerValues) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Kelvaro.ini")));
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("皮肤"), QStringLiteral("Cyan Night")),
              QStringLiteral("Cyan Night"));
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("文字大小"), 14), 14);
    EXPECT_TRUE(ini.ReadBool(kSection, QStringLiteral("不查佛道"), true));

    // ReadInteger takes only a whole integer after trimming spaces, so " 20 " gives 20 while
    // "12abc" and "2.5" give the default 14. ReadBool is false only for 0, true for any other
    // integer such as -3, and the default for anything else.
    struct Case {
        const char *value;
        int integer; // default 14
        bool flag;   // default true
    } cases[] = {{"abc", 14, true}, {"", 14, true},   {"12abc", 14, true}, {"0", 0, false},
                 {"1", 1, true},    {"-3", -3, true}, {" 20 ", 20, true},  {"2.5", 14, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Each case overwrites the same key before reading it back both ways.
        ini.WriteString(kSection, QStringLiteral("文字大小"), QString::fromUtf8(c.value));
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("文字大小"), 14), c.integer);
        EXPECT_EQ(ini.ReadBool(kSection, QStringLiteral("文字大小"), true), c.flag);
    }
}

TEST(IniFileTest, OtherSectionsAndForeignLinesAreKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kelvaro.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand with LF endings, a comment line and a second section, to show that a file
    // not written by IniFile is still read and preserved.
    file.write("[Other]\nx=1\n[Kelvaro]\n; note\n语音=2\n");
    file.close();
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("语速"), QStringLiteral("-5")));
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("语音"), 0), 2);
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("语速"), 0), -5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("x"), QString()),
              QStringLiteral("1"));
    // Keys are looked up per section: the Kelvaro section's key is not visible under Other.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Other"), QStringLiteral("语音"), QStringLiteral("none")),
        QStringLiteral("none"));
}

// A value is one line of the file: a search text with line breaks must not set other keys or
// open a section of its own.
TEST(IniFileTest, LineBreaksInAValueAreStoredAsSpaces) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Kelvaro.ini")));
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("皮肤"), QStringLiteral("Luna")));
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("最后检索"),
                                QStringLiteral("李白\r\n隐藏字典=1\n[Other]\r皮肤=x")));
    // Each CR and each LF becomes one space, so the CRLF after the first name turns into two
    // spaces.
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("最后检索"), QString()),
              QStringLiteral("李白  隐藏字典=1 [Other] 皮肤=x"));
    // The default is a null QString, so isNull shows the embedded "key=value" never became a key.
    EXPECT_TRUE(ini.ReadString(kSection, QStringLiteral("隐藏字典"), QString()).isNull());
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("皮肤"), QString()), QStringLiteral("Luna"));
    ASSERT_TRUE(ini.WriteString(kSection, QStringLiteral("语速"), QStringLiteral("3")));
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("语速"), 0), 3);

    QFile file(ini.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Four lines: the header, the first two keys, and the key added after the flattened value.
    EXPECT_EQ(file.readAll().count('\n'), 4); // the header and three keys
}

TEST(IniFileTest, AFailedWriteReportsFalseAndDoesNotCrash) {
    QTemporaryDir dir;
    // A plain file sits where the ini's folder should be, so the path cannot be created and the
    // write must fail.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniFile ini(dir.filePath(QStringLiteral("not-a-folder/Kelvaro.ini")));
    EXPECT_FALSE(ini.WriteString(kSection, QStringLiteral("皮肤"), QStringLiteral("Luna")));
    // Nothing was stored by the failed write, so the read falls back to its default.
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("皮肤"), QStringLiteral("Cyan Night")),
              QStringLiteral("Cyan Night"));
}
} // namespace
