#include "platform/speechtext.h"

namespace {

bool isSentenceEnd(QChar c) {
    switch (c.unicode()) {
    case u'。':
    case u'！':
    case u'？':
    case u'!':
    case u'?':
    case u'…':
    case u'\n':
    case u'\r':
    case u'\u2029': // paragraph separator, as QTextDocument hands out line breaks
        return true;
    default:
        return false;
    }
}

bool isClauseEnd(QChar c) {
    switch (c.unicode()) {
    case u'，':
    case u'、':
    case u'；':
    case u'：':
    case u',':
    case u';':
    case u':':
    case u'\t':
        return true;
    default:
        return false;
    }
}

// Closing marks that belong to the clause before them: 。」 stays one piece.
bool isCloser(QChar c) {
    switch (c.unicode()) {
    case u'”':
    case u'’':
    case u'」':
    case u'』':
    case u'）':
    case u')':
    case u'》':
    case u'〉':
    case u'】':
    case u']':
    case u'"':
    case u'\'':
        return true;
    default:
        return false;
    }
}

bool hasSpeech(const QString &text, int start, int end) {
    for (int i = start; i < end; ++i)
        if (text.at(i).isLetterOrNumber() || text.at(i).isSurrogate()) return true;
    return false;
}

} // namespace

std::vector<SpeechChunk> speechChunks(const QString &text, int maxLength) {
    std::vector<SpeechChunk> chunks;
    const int size = int(text.size());
    maxLength = std::max(maxLength, 2);
    int sentence = 0;
    int start = 0;
    const auto close = [&](int end, bool clause, bool sentenceEnd) {
        if (hasSpeech(text, start, end)) chunks.push_back({start, end - start, sentence, clause});
        // A sentence ends once it has something to speak: "。\n" is one sentence end.
        if (sentenceEnd && !chunks.empty() && chunks.back().sentence == sentence) ++sentence;
        start = end;
    };
    int i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        const bool sentenceEnd = isSentenceEnd(c);
        // A full stop ends a sentence only before a space or the end: "3.5" stays whole.
        const bool fullStop = c == u'.' && (i + 1 == size || text.at(i + 1).isSpace());
        if (sentenceEnd || fullStop || isClauseEnd(c)) {
            int end = i + 1;
            while (end < size && (isCloser(text.at(end)) || isSentenceEnd(text.at(end)) ||
                                  isClauseEnd(text.at(end))))
                ++end;
            bool endsSentence = sentenceEnd || fullStop;
            for (int k = i + 1; k < end; ++k)
                endsSentence = endsSentence || isSentenceEnd(text.at(k));
            close(end, true, endsSentence);
            i = end;
            continue;
        }
        if (i + 1 - start >= maxLength) {
            int end = i + 1;
            if (c.isHighSurrogate() && end < size) ++end; // keep the pair together
            close(end, false, false);
            i = end;
            continue;
        }
        ++i;
    }
    if (start < size) close(size, false, false);
    return chunks;
}
