// The read-aloud window and the main window's reading commands, on the real espeak-ng engine
// and with no sound device (the audio plays into nothing at its real pace).
#include "platform/richedit.h"
#include "platform/widgets.h"
#include "support/fixture.h"
#include "support/speech.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <climits>

using namespace std::chrono_literals;

namespace {

// 36 QChars, all in the BMP, so size() is also the character count: repeated(4) gives 144, the
// total the voice must report for the whole text.
const QString kPassage =
    QStringLiteral("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？");

// Each test calls makeForm itself, after any settings it writes, because the read-aloud window
// applies stored settings when the windows are created.
class ReadAloudTest : public KelvaroTest {
  protected:
    void SetUp() override {
        KelvaroTest::SetUp();
        library = std::make_unique<TestLibrary>();
    }
    void writeSetting(const QString &key, const QString &value) {
        // Writes into the same section that the window's save button writes.
        IniFile(settingsPath()).WriteString("Kelvaro", key, value);
    }
    QString setting(const QString &key) const {
        return IniFile(settingsPath()).ReadString("Kelvaro", key, "<none>");
    }
    // Both accessors dereference windows.tts, so they are usable only after makeForm and until
    // windows is reset.
    Ttts &tts() { return *windows.tts; }
    SpeechVoice &voice() { return windows.tts->SpVoice1; }
    std::unique_ptr<TestLibrary> library;
};

} // namespace

TEST_F(ReadAloudTest, FirstStartGivesTheFirstVoiceRateZeroAndFullVolume) {
    // With no settings file: first voice, rate 0, volume 100, and the window created hidden.
    makeForm();
    Ttts &w = tts();
    EXPECT_FALSE(w.isVisible());
    // At least two voices must be listed, or the index-1 cases in the other tests would mean
    // nothing.
    ASSERT_GE(w.ComboBox1->count(), 2);
    EXPECT_EQ(w.ComboBox1->itemText(0), QStringLiteral("普通话 (Mandarin)"));
    EXPECT_EQ(w.ComboBox1->itemText(1), QStringLiteral("粤语 (Cantonese)"));
    EXPECT_EQ(w.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(voice().voice(), QStringLiteral("cmn-latn-pinyin"));
    EXPECT_EQ(w.tbRate->minimum(), -10);
    EXPECT_EQ(w.tbRate->maximum(), 10);
    EXPECT_EQ(w.tbRate->value(), 0);
    EXPECT_EQ(w.tbVolume->minimum(), 0);
    EXPECT_EQ(w.tbVolume->maximum(), 100);
    EXPECT_EQ(w.tbVolume->value(), 100);
    EXPECT_EQ(voice().rate(), 0);
    EXPECT_EQ(voice().volume(), 100);
    // The labels show the track bars' values after a fixed prefix.
    EXPECT_EQ(w.lbRate->text(), QStringLiteral("语速:0"));
    EXPECT_EQ(w.lbVolume->text(), QStringLiteral("音量:100"));
    EXPECT_TRUE(
        w.Memo1->Text().startsWith(QStringLiteral("欢迎使用《Kelvaro》，请语音测试。\n\n")));
    EXPECT_TRUE(w.Memo1->Text().endsWith(
        QStringLiteral("所有图书，是目前网上收录古典文学作品最全最多的图\n书集成。")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ReadAloudTest, StoredSettingsAreAppliedAtStart) {
    struct Case {
        const char *voiceIndex, *rate, *volume;
        int index;
        const char *voiceId;
        int trackRate, voiceRate, trackVolume, voiceVolume;
        const char *rateLabel, *volumeLabel;
    };
    // Each case gives the three stored strings, then the expected combo index, voice id, track bar
    // and voice values and both labels; an index of -1, as Save writes with no voice listed, also
    // falls back to the first voice.
    const Case cases[] = {
        {"1", "-3", "40", 1, "yue", -3, -3, 40, 40, "语速:-3", "音量:40"},
        // A voice removed since it was saved: the first voice, the rest applied all the same.
        {"9", "4", "30", 0, "cmn-latn-pinyin", 4, 4, 30, 30, "语速:4", "音量:30"},
        {"-1", "0", "100", 0, "cmn-latn-pinyin", 0, 0, 100, 100, "语速:0", "音量:100"},
        // Out of range: the track bars clamp, and so does the voice.
        {"0", "15", "250", 0, "cmn-latn-pinyin", 10, 10, 100, 100, "语速:10", "音量:100"},
        // Not a number reads as the default.
        {"x", "fast", "", 0, "cmn-latn-pinyin", 0, 0, 100, 100, "语速:0", "音量:100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.voiceIndex) + "/" + c.rate + "/" + c.volume);
        writeSetting("语音", c.voiceIndex);
        writeSetting("语速", c.rate);
        writeSetting("音量", c.volume);
        makeForm();
        EXPECT_EQ(tts().ComboBox1->currentIndex(), c.index);
        EXPECT_EQ(voice().voice(), QString::fromUtf8(c.voiceId));
        EXPECT_EQ(tts().tbRate->value(), c.trackRate);
        EXPECT_EQ(voice().rate(), c.voiceRate);
        EXPECT_EQ(tts().tbVolume->value(), c.trackVolume);
        EXPECT_EQ(voice().volume(), c.voiceVolume);
        EXPECT_EQ(tts().lbRate->text(), QString::fromUtf8(c.rateLabel));
        EXPECT_EQ(tts().lbVolume->text(), QString::fromUtf8(c.volumeLabel));
        // Resetting windows destroys them, so the next makeForm reads the settings written for the
        // next case.
        windows = {};
    }
}

TEST_F(ReadAloudTest, MovingTheTrackBarsChangesTheVoiceButSavesNothing) {
    makeForm();
    // Moving a track bar updates the voice and its label at once.
    tts().tbRate->setValue(-4);
    tts().tbVolume->setValue(35);
    EXPECT_EQ(voice().rate(), -4);
    EXPECT_EQ(voice().volume(), 35);
    EXPECT_EQ(tts().lbRate->text(), QStringLiteral("语速:-4"));
    EXPECT_EQ(tts().lbVolume->text(), QStringLiteral("音量:35"));
    tts().ComboBox1->setCurrentIndex(1);
    // QComboBox::setCurrentIndex does not emit activated, which only user choices do, so the test
    // emits it by hand for the window to switch voices.
    emit tts().ComboBox1->activated(1);
    EXPECT_EQ(voice().voice(), QStringLiteral("yue"));
    // Nothing is written until Save: the settings file does not even exist.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(ReadAloudTest, SaveWritesTheThreeKeysInOrderAndHidesTheWindow) {
    makeForm();
    tts().show();
    tts().ComboBox1->setCurrentIndex(1);
    tts().tbRate->setValue(-3);
    tts().tbVolume->setValue(60);
    // Button1 writes index, rate and volume, then hides the window.
    tts().Button1->click();
    EXPECT_FALSE(tts().isVisible());
    EXPECT_EQ(setting("语音"), "1");
    EXPECT_EQ(setting("语速"), "-3");
    EXPECT_EQ(setting("音量"), "60");
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Positions in the file's text prove the order: voice before rate before volume.
    const qsizetype voiceAt = text.indexOf("语音="), rateAt = text.indexOf("语速="),
                    volumeAt = text.indexOf("音量=");
    EXPECT_LT(voiceAt, rateAt);
    EXPECT_LT(rateAt, volumeAt);

    // Read back by the next start.
    windows = {};
    makeForm();
    EXPECT_EQ(tts().ComboBox1->currentIndex(), 1);
    EXPECT_EQ(tts().tbRate->value(), -3);
    EXPECT_EQ(tts().tbVolume->value(), 60);
}

TEST_F(ReadAloudTest, WithNoVoiceListedSaveWritesMinusOne) {
    makeForm();
    // Clearing the list leaves currentIndex at -1, which Save writes as it is.
    tts().ComboBox1->clear();
    tts().Button1Click();
    EXPECT_EQ(setting("语音"), "-1");
}

TEST_F(ReadAloudTest, RepairLinksOpenTheSpeechRepairPage) {
    TForm2 &f = makeForm();
    tts().show();
    // Label3's click and the N61 item must each open the repair page, so two calls are expected,
    // both alike.
    emit tts().Label3->clicked();
    f.action("N61")->trigger();
    ASSERT_EQ(shell.opened.size(), 2);
    for (const ShellCall &call : shell.opened) {
        EXPECT_EQ(call.verb, "Open");
        EXPECT_EQ(call.target, config.productSite + "/roll/go2.php?f=tts");
    }
}

TEST_F(ReadAloudTest, EngineSettingsCommandShowsTheWindowOverTheMainWindow) {
    TForm2 &f = makeForm();
    f.show();
    f.action("N50")->trigger();
    ASSERT_TRUE(tts().isVisible());
    EXPECT_EQ(tts().windowTitle(), QStringLiteral("《Kelvaro》朗读测试"));
    EXPECT_EQ(tts().size(), QSize(744, 353));
    // Manhattan distance between the window's centre and the main window's frame centre, with 4
    // pixels allowed for rounding.
    EXPECT_LE((tts().geometry().center() - f.frameGeometry().center()).manhattanLength(), 4);
    tts().close();
    EXPECT_FALSE(tts().isVisible());
    EXPECT_FALSE(tts().SpVoice1.voice().isEmpty()); // closing only hides it
}

TEST_F(ReadAloudTest, EveryCaptionFitsItsControlAndReadsOnItsBackground) {
    makeForm();
    tts().show();
    // The skin's padding and border count: what the button needs is its size hint.
    for (QPushButton *b : {tts().BtnPlay, tts().BtnPause, tts().BtnResume, tts().BtnStop,
                           tts().Button3, tts().Button1}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(b->sizeHint().width(), b->width());
    }
    EXPECT_EQ(tts().BtnPlay->size(), QSize(65, 25));
    EXPECT_EQ(tts().Button1->size(), QSize(97, 33));
    EXPECT_EQ(tts().Memo1->size(), QSize(366, 302));
    EXPECT_EQ(QStringList({tts().BtnPlay->text(), tts().BtnPause->text(), tts().BtnResume->text(),
                           tts().BtnStop->text(), tts().Button3->text()}),
              QStringList({"朗读", "暂停", "继续", "停止", "导出MP3"}));
    EXPECT_EQ(tts().GroupBox1->title(), QStringLiteral("语音引擎设置"));

    // grab renders the window as it is drawn, with style and palette, so colours are measured as
    // the user sees them.
    const QImage shown = tts().grab().toImage();
    for (QLabel *label : tts().findChildren<QLabel *>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_LE(label->sizeHint().width(), label->width());
        // mapTo gives the label's top-left in window coordinates; the whole label rectangle must
        // lie inside the window.
        const QRect inWindow(label->mapTo(&tts(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(tts().rect().contains(inWindow));
        // As drawn: the background beside the text, and the text's own colour (its pixel
        // farthest from the background, the inside of a stroke).
        const QColor background = shown.pixelColor(inWindow.right() - 1, inWindow.bottom() - 1);
        // Starting from the background gives a contrast of 1, so a label that draws no visible
        // text fails the 4.5 check below.
        QColor text = background;
        for (int y = inWindow.top(); y <= inWindow.bottom(); ++y)
            for (int x = inWindow.left(); x <= inWindow.right(); ++x)
                if (contrastRatio(shown.pixelColor(x, y), background) >
                    contrastRatio(text, background))
                    text = shown.pixelColor(x, y);
        // 4.5 is the least contrast accepted, the same threshold readableOn must reach in
        // ReadableColours.
        EXPECT_GE(contrastRatio(text, background), 4.5)
            << text.name().toStdString() << " on " << background.name().toStdString();
    }
    // The combo box must be at least as wide as its widest entry needs.
    EXPECT_GE(tts().ComboBox1->width(), tts().ComboBox1->sizeHint().width());
}

TEST_F(ReadAloudTest, ReadingMenusHoldTheirItemsAndSeparatorsInOrder) {
    TForm2 &f = makeForm();
    // Lists a menu as object names with "|" for each separator, so both order and grouping are
    // compared.
    const auto layout = [&](const QString &menu) {
        QStringList items;
        for (QAction *a : f.menu(menu)->actions())
            items << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return items.join(QLatin1Char(' '));
    };
    EXPECT_EQ(layout("N46"), "N47 N48 | N57 N58 N59 | MP1 | N50 N61");
    const QStringList popup = layout("PopupMenu2").split(QLatin1Char(' '));
    // In the popup only the relative order of the two reading items is fixed.
    EXPECT_LT(popup.indexOf("N53"), popup.indexOf("N52"));
}

TEST(ReadableColours, ContrastAndTheNearestReadableColour) {
    // Black on white gives the largest ratio, 21, and any colour on itself gives 1.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor("#777777"), QColor("#777777")), 1.0, 0.001);
    const QColor navy(0, 0, 128);
    EXPECT_EQ(readableOn(navy, Qt::white), navy); // navy reads on white as it is
    const QColor dark("#16232e");
    // Navy on this dark background falls short, so readableOn must return a changed colour that
    // reaches 4.5 and is still blue-dominant.
    const QColor lighter = readableOn(navy, dark);
    EXPECT_GE(contrastRatio(lighter, dark), 4.5);
    EXPECT_GT(lighter.blue(), lighter.red()); // still a blue
    // Yellow on white also falls short and must be adjusted to at least 4.5.
    EXPECT_GE(contrastRatio(readableOn(Qt::yellow, Qt::white), Qt::white), 4.5);
}

TEST_F(ReadAloudTest, ReadWholeTextRestartsFromTheBeginning) {
    TForm2 &f = makeForm();
    f.rc->SetText(kPassage.repeated(4));
    f.action("N47")->trigger();
    EXPECT_EQ(voice().state(), SpeechVoice::State::Speaking);
    EXPECT_EQ(voice().progress().total, kPassage.size() * 4);
    // Waiting until some text is done makes sure the first reading really started, so the second
    // trigger has something to restart.
    ASSERT_TRUE(waitFor([&] { return voice().progress().done > 0; }));
    // The pane now holds another text: reading it again starts on that text, from its start.
    f.rc->SetText(kPassage);
    f.action("N47")->trigger();
    // total is now one passage, 36, not 144: the reading started over on the new text.
    EXPECT_EQ(voice().progress().total, kPassage.size());
    EXPECT_EQ(voice().state(), SpeechVoice::State::Speaking);
    // N57 stops; waitUntilDone must see the voice finish within 2000 ms.
    f.action("N57")->trigger();
    EXPECT_TRUE(voice().waitUntilDone(2000));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ReadAloudTest, ReadSelectionReadsItAndWithNothingSelectedOnlyStops) {
    TForm2 &f = makeForm();
    f.rc->SetText(kPassage.repeated(4));
    f.rc->Select(0, 6);
    f.action("N48")->trigger();
    // Select(0, 6) reads only those six characters, so total is 6.
    EXPECT_EQ(voice().progress().total, 6);
    EXPECT_EQ(voice().state(), SpeechVoice::State::Speaking);

    f.action("N47")->trigger();
    ASSERT_EQ(voice().state(), SpeechVoice::State::Speaking);
    // With reading in progress and an empty selection, N48 stops the reading and starts nothing,
    // leaving the voice Idle.
    f.rc->Select(3, 0);
    f.action("N48")->trigger();
    EXPECT_TRUE(voice().waitUntilDone(1000));
    EXPECT_EQ(voice().state(), SpeechVoice::State::Idle);
}

TEST_F(ReadAloudTest, PopupItemsDoWhatTheMenuItemsDo) {
    TForm2 &f = makeForm();
    f.rc->SetText(kPassage);
    f.rc->Select(0, 5);
    // N53 and N52 must behave as N48 and N47, including the final empty selection stopping the
    // reading.
    f.action("N53")->trigger(); // "朗读所选"
    EXPECT_EQ(voice().progress().total, 5);
    f.action("N52")->trigger(); // "朗读全文"
    EXPECT_EQ(voice().progress().total, kPassage.size());
    f.rc->Select(0, 0);
    f.action("N53")->trigger();
    EXPECT_TRUE(voice().waitUntilDone(1000));
}

TEST_F(ReadAloudTest, PauseResumeAndStopFromBothWindows) {
    TForm2 &f = makeForm();
    const auto sound = voice().soundOutput();
    f.rc->SetText(kPassage.repeated(3));
    f.action("N47")->trigger();
    // Reading has really begun once the first samples have been consumed.
    ASSERT_TRUE(waitFor([&] { return sound->consumedSamples() > 0; }));

    f.action("N58")->trigger();
    EXPECT_EQ(voice().state(), SpeechVoice::State::Paused);
    // The 60 ms wait lets samples already handed over drain before the count is taken; the 250 ms
    // that follow must add none.
    std::this_thread::sleep_for(60ms);
    const std::uint64_t held = sound->consumedSamples();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(sound->consumedSamples(), held);
    f.action("N59")->trigger();
    EXPECT_EQ(voice().state(), SpeechVoice::State::Speaking);
    // After resuming, more than 2000 new samples within 2 s show the audio is flowing again.
    EXPECT_TRUE(waitFor([&] { return sound->consumedSamples() > held + 2000; }, 2s));

    tts().BtnPause->click();
    EXPECT_EQ(voice().state(), SpeechVoice::State::Paused);
    tts().BtnResume->click();
    EXPECT_EQ(voice().state(), SpeechVoice::State::Speaking);
    tts().BtnStop->click();
    EXPECT_TRUE(voice().waitUntilDone(1000));

    tts().BtnPlay->click(); // the window's test text
    // total equals the length of the window's own memo text.
    EXPECT_EQ(voice().progress().total, tts().Memo1->Text().size());
    f.action("N57")->trigger();
    EXPECT_TRUE(voice().waitUntilDone(1000));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
