// How a text is cut for the speech engine: into clauses, so that the first sound comes after
// the first clause has been rendered (not the whole chapter), a stop or skip takes effect at
// once, and the export can tell how much of the text is done.
#pragma once

#include <QString>
#include <vector>

struct SpeechChunk {
    int start = 0;           // in UTF-16 units of the text
    int length = 0;          // the chunk keeps its closing punctuation
    int sentence = 0;        // 0-based number of the sentence the chunk belongs to
    bool endsClause = false; // ends at punctuation or a line break (the engine pauses there)
};

// Chunks of `text` in order. A chunk ends after clause or sentence punctuation (closing quotes
// and brackets that follow stay with it) or a line break, and is cut at `maxLength` units in a
// long run without punctuation (never inside a surrogate pair). Chunks that hold nothing to
// speak (spaces, punctuation alone) are left out. Sentences end at 。！？ . ! ? … and line breaks.
std::vector<SpeechChunk> speechChunks(const QString &text, int maxLength = 80);
