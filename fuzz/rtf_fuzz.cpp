// The RTF reader: any bytes load or are refused with RtfError (only when they do not start
// like RTF); what loads is plain text and tabs, and saving it and loading that back gives the
// same paragraphs, text and formats.
#include "platform/rtf.h"
#include "support.h"
#include "support/rtfdocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <iostream>

namespace {

bool looksLikeRtf(QByteArrayView input) {
    if (input.startsWith("\xef\xbb\xbf")) input = input.sliced(3);
    while (!input.isEmpty() && (input.front() == ' ' || input.front() == '\t' ||
                                input.front() == '\r' || input.front() == '\n'))
        input = input.sliced(1);
    return input.startsWith("{\\rtf");
}

bool isShownText(const QTextDocument &doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (const QChar c : b.text())
            if (c < u' ' && c != u'\t') return false;
    return true;
}

void printParagraphs(const char *what, const std::vector<richtext::Paragraph> &paragraphs) {
    std::cerr << what << ":\n";
    for (const richtext::Paragraph &p : paragraphs) {
        richtext::PrintTo(p, &std::cerr);
        std::cerr << '\n';
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Fonts and the text layout need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rtf_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument loaded;
    try {
        readRtf(input, loaded);
    } catch (const RtfError &) {
        FUZZ_REQUIRE(!looksLikeRtf(input));
        return 0;
    }
    FUZZ_REQUIRE(looksLikeRtf(input));
    FUZZ_REQUIRE(isShownText(loaded));

    const QByteArray saved = writeRtf(loaded);
    FUZZ_REQUIRE(std::all_of(saved.begin(), saved.end(), [](char c) { return uchar(c) < 0x80; }));
    QTextDocument reloaded;
    readRtf(saved, reloaded);
    const auto before = richtext::paragraphs(loaded), after = richtext::paragraphs(reloaded);
    if (before != after) {
        printParagraphs("loaded", before);
        printParagraphs("saved and loaded again", after);
        std::cerr << "saved as:\n" << saved.constData() << '\n';
    }
    FUZZ_REQUIRE(before == after);
    return 0;
}
