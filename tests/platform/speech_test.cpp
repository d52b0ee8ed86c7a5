// The speech layer on the real espeak-ng engine: how texts are cut, the rate and volume tables,
// the voice list, purge, skip, pause and resume, with no sound device (the test program points
// libpulse at a server that does not exist).
#include "platform/speech.h"
#include "platform/speechtext.h"
#include "support/speech.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace std::chrono_literals;

namespace {

QStringList chunkTexts(const QString &text, int maxLength = 80) {
    QStringList out;
    for (const SpeechChunk &c : speechChunks(text, maxLength)) {
        QString piece = text.mid(c.start, c.length);
        piece.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        out << QString::number(c.sentence) +
                   (c.endsClause ? QStringLiteral(":") : QStringLiteral("~")) + piece;
    }
    return out;
}

// espeak carries a little state from one rendering to the next (the waveform generator's
// phase), so the same text comes out a few samples different: lengths within 2% count as the
// same text. One clause more or less is far beyond that.
::testing::AssertionResult sameSpeech(const std::vector<std::int16_t> &got,
                                      const std::vector<std::int16_t> &expected) {
    const double ratio = double(got.size()) / double(std::max<std::size_t>(expected.size(), 1));
    if (!expected.empty() && ratio > 0.98 && ratio < 1.02) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << got.size() << " samples where " << expected.size() << " were expected";
}

int peak(const std::vector<std::int16_t> &samples) {
    int p = 0;
    for (std::int16_t s : samples)
        p = std::max(p, std::abs(int(s)));
    return p;
}

const QString kThreeSentences = QStringLiteral("学而时习之。有朋自远方来。人不知而不愠。");

} // namespace

TEST(SpeechChunks, CutsAtClausesAndCountsSentences) {
    struct Case {
        const char *text;
        int maxLength;
        QStringList expected; // "sentence:piece" (":" ends a clause, "~" was cut for length)
    };
    const Case cases[] = {
        {"子曰：学而时习之，不亦说乎？", 80, {"0:子曰：", "0:学而时习之，", "0:不亦说乎？"}},
        {"甲。乙！丙", 80, {"0:甲。", "1:乙！", "2~丙"}},
        // Closing quotes and brackets stay with the clause; "。\n" ends one sentence.
        {"曰：“善。”\n\n又曰", 80, {"0:曰：", "0:“善。”\\n\\n", "1~又曰"}},
        // Nothing to speak: punctuation and spaces alone are left out.
        {"  。\n，", 80, {}},
        {"", 80, {}},
        // A long run without punctuation is cut; "3.5" is no sentence end.
        {"一二三四五六七", 3, {"0~一二三", "0~四五六", "0~七"}},
        {"It is 3.5 m. Yes", 80, {"0:It is 3.5 m.", "1~ Yes"}},
        {"第一段\r\n第二段", 80, {"0:第一段\r\\n", "1~第二段"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(chunkTexts(QString::fromUtf8(c.text), c.maxLength), c.expected);
    }
}

TEST(SpeechChunks, NeverSplitsASurrogatePair) {
    // U+20000 (CJK Extension B) is two UTF-16 units; a cut at 2 would fall between them.
    const QString text = QStringLiteral("一\U00020000二\U00020000");
    for (const SpeechChunk &c : speechChunks(text, 2)) {
        EXPECT_FALSE(text.at(c.start).isLowSurrogate()) << c.start;
        EXPECT_FALSE(text.at(c.start + c.length - 1).isHighSurrogate()) << c.start;
    }
    EXPECT_EQ(chunkTexts(text, 2).join(QLatin1Char('|')),
              QStringLiteral("0~一\U00020000|0~二\U00020000"));
}

TEST(SpeechTables, RateAndVolumeMapToEspeakUnits) {
    // espeak-ng's own figures: 175 words a minute by default, 80 to 450 in all.
    EXPECT_EQ(espeakRate(0), 175);
    EXPECT_EQ(espeakRate(-10), 80);
    EXPECT_EQ(espeakRate(10), 450);
    EXPECT_EQ(espeakRate(-99), 80);
    EXPECT_EQ(espeakRate(99), 450);
    for (int r = -9; r <= 10; ++r)
        EXPECT_GT(espeakRate(r), espeakRate(r - 1)) << r;
    EXPECT_EQ(espeakVolume(100), 100);
    EXPECT_EQ(espeakVolume(0), 0);
    EXPECT_EQ(espeakVolume(150), 100);
    EXPECT_EQ(espeakVolume(-5), 0);
    for (int v = 1; v <= 100; ++v)
        EXPECT_GT(espeakVolume(v), espeakVolume(v - 1)) << v;
}

TEST(SpeechVoiceList, MandarinFirstThenCantonese) {
    const QList<VoiceInfo> voices = SpeechVoice::voices();
    ASSERT_GE(voices.size(), 2);
    EXPECT_EQ(voices[0], (VoiceInfo{"cmn-latn-pinyin", QStringLiteral("普通话 (Mandarin)")}));
    EXPECT_EQ(voices[1], (VoiceInfo{"yue", QStringLiteral("粤语 (Cantonese)")}));
    for (const VoiceInfo &v : voices) {
        // espeak's "cmn" reads Han characters as English words, "hak" spells them out.
        EXPECT_NE(v.id, QStringLiteral("cmn"));
        EXPECT_NE(v.id, QStringLiteral("hak"));
        EXPECT_FALSE(v.description.isEmpty()) << v.id.toStdString();
    }
    SpeechVoice voice;
    EXPECT_EQ(voice.voice(), QStringLiteral("cmn-latn-pinyin"));
    EXPECT_THROW(voice.setVoice(QStringLiteral("cmn")), SpeechError);
    EXPECT_EQ(voice.voice(), QStringLiteral("cmn-latn-pinyin"));
}

TEST(SpeechVoiceTest, VoicesRateAndVolumeShapeTheSound) {
    const QString text = QStringLiteral("子曰：学而时习之，不亦说乎？");
    const auto normal = renderAlone(text);
    ASSERT_GT(normal.size(), 22050u); // over a second of speech
    EXPECT_GT(peak(normal), 8000);

    const auto fast = renderAlone(text, [](SpeechVoice &v) { v.setRate(5); });
    const auto slow = renderAlone(text, [](SpeechVoice &v) { v.setRate(-5); });
    EXPECT_LT(fast.size(), normal.size() * 9 / 10);
    EXPECT_GT(slow.size(), normal.size() * 11 / 10);

    const auto silent = renderAlone(text, [](SpeechVoice &v) { v.setVolume(0); });
    EXPECT_FALSE(silent.empty());
    EXPECT_EQ(peak(silent), 0);
    const auto quiet = renderAlone(text, [](SpeechVoice &v) { v.setVolume(30); });
    EXPECT_LT(peak(quiet), peak(normal) * 6 / 10);

    const auto cantonese = renderAlone(text, [](SpeechVoice &v) { v.setVoice("yue"); });
    EXPECT_NE(cantonese, normal);
}

TEST(SpeechVoiceTest, ClampsRateAndVolume) {
    SpeechVoice voice;
    voice.setRate(15);
    EXPECT_EQ(voice.rate(), 10);
    voice.setRate(-11);
    EXPECT_EQ(voice.rate(), -10);
    voice.setVolume(101);
    EXPECT_EQ(voice.volume(), 100);
    voice.setVolume(-1);
    EXPECT_EQ(voice.volume(), 0);
}

TEST(SpeechVoiceTest, PurgeDropsWhatWasQueuedAndSpeaksTheNewText) {
    const QString second = QStringLiteral("有朋自远方来，不亦乐乎？");
    const auto expected = renderAlone(second);

    SpeechVoice voice;
    // Closed, with room for one clause: the first text waits in the queue.
    const auto sink = std::make_shared<RecordingSink>(1, false);
    voice.setOutput(sink);
    voice.speak(QStringLiteral("学而时习之，不亦说乎？人不知而不愠，不亦君子乎？"),
                SpeechVoice::Async);
    ASSERT_TRUE(waitFor([&] { return voice.progress().done > 0; }));
    voice.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    EXPECT_EQ(voice.state(), SpeechVoice::State::Idle);
    voice.speak(second, SpeechVoice::Async);
    sink->setOpen(true);
    ASSERT_TRUE(voice.waitUntilDone(10000));
    // Not one sample of the first text.
    EXPECT_TRUE(sameSpeech(sink->samples(), expected));
}

TEST(SpeechVoiceTest, SpeakWithoutAsyncReturnsWhenSpoken) {
    SpeechVoice voice;
    const auto sink = std::make_shared<RecordingSink>();
    voice.setOutput(sink);
    voice.speak(QStringLiteral("学而时习之。"), 0);
    EXPECT_EQ(voice.state(), SpeechVoice::State::Idle);
    EXPECT_GT(sink->samples().size(), 10000u);
    EXPECT_EQ(voice.progress().done, voice.progress().total);
}

TEST(SpeechVoiceTest, SkipGoesOnFromTheSentenceBeingHeard) {
    const auto rest = renderAlone(QStringLiteral("人不知而不愠。"));
    SpeechVoice voice;
    const auto sink = std::make_shared<RecordingSink>(1, false);
    voice.setOutput(sink);
    voice.speak(kThreeSentences, SpeechVoice::Async);
    // The first sentence is queued and nothing has played: skipping two lands on the third.
    ASSERT_TRUE(waitFor([&] { return voice.progress().done > 0; }));
    EXPECT_EQ(voice.skipSentences(2), 2);
    sink->setOpen(true);
    ASSERT_TRUE(voice.waitUntilDone(10000));
    EXPECT_TRUE(sameSpeech(sink->samples(), rest));
}

TEST(SpeechVoiceTest, SkippingPastTheEndStops) {
    SpeechVoice voice;
    const auto sink = std::make_shared<RecordingSink>(1, false);
    voice.setOutput(sink);
    voice.speak(kThreeSentences, SpeechVoice::Async);
    ASSERT_TRUE(waitFor([&] { return voice.progress().done > 0; }));
    EXPECT_EQ(voice.skipSentences(INT_MAX), 3);
    EXPECT_TRUE(voice.waitUntilDone(2000));
    EXPECT_TRUE(sink->samples().empty());
    EXPECT_EQ(voice.skipSentences(1), 0); // idle: nothing to skip
}

// No sound server: the audio plays into nothing at the pace of real sound.
TEST(SpeechVoiceTest, PauseResumeAndStopWithoutASoundDevice) {
    SpeechVoice voice;
    const auto sound = voice.soundOutput();
    voice.speak(QString::fromUtf8("学而时习之，不亦说乎？有朋自远方来，不亦乐乎？").repeated(3),
                SpeechVoice::Async);
    EXPECT_EQ(voice.state(), SpeechVoice::State::Speaking);
    ASSERT_TRUE(waitFor([&] { return sound->consumedSamples() > 2000; }));
    EXPECT_FALSE(sound->connected());

    voice.pause();
    EXPECT_EQ(voice.state(), SpeechVoice::State::Paused);
    std::this_thread::sleep_for(100ms); // a step under way ends within 20 ms
    const std::uint64_t held = sound->consumedSamples();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sound->consumedSamples(), held);

    voice.resume();
    EXPECT_EQ(voice.state(), SpeechVoice::State::Speaking);
    // Played in real time: 0.3 s is about 6,600 samples, far from the whole text.
    std::this_thread::sleep_for(300ms);
    const std::uint64_t played = sound->consumedSamples() - held;
    EXPECT_GT(played, 3000u);
    EXPECT_LT(played, 22050u);

    voice.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    voice.skipSentences(INT_MAX);
    EXPECT_TRUE(voice.waitUntilDone(1000));
    EXPECT_EQ(voice.state(), SpeechVoice::State::Idle);
    const std::uint64_t stopped = sound->consumedSamples();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sound->consumedSamples(), stopped);
}

TEST(SpeechVoiceTest, PurgeEndsAPause) {
    SpeechVoice voice;
    const auto sound = voice.soundOutput();
    voice.speak(kThreeSentences, SpeechVoice::Async);
    voice.pause();
    voice.speak(QString(), SpeechVoice::PurgeBeforeSpeak);
    voice.speak(QStringLiteral("学而时习之。"), SpeechVoice::Async);
    EXPECT_EQ(voice.state(), SpeechVoice::State::Speaking);
    EXPECT_TRUE(waitFor([&] { return sound->consumedSamples() > 0; }));
    // A short text ends by itself, played out in its real time.
    EXPECT_TRUE(voice.waitUntilDone(10000));
}

TEST(SpeechVoiceTest, DestroyingASpeakingVoiceReturnsPromptly) {
    const auto start = std::chrono::steady_clock::now();
    {
        SpeechVoice voice;
        voice.speak(kThreeSentences.repeated(50), SpeechVoice::Async);
        waitFor([&] { return voice.progress().done > 0; });
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}
