// Read-aloud commands of the main window: they read the reader pane through the read-aloud
// window's voice.
#include "app/Unit2.h"
#include "platform/richedit.h"
#include "tools/ftts.h"

// "朗读全文": the reader's whole text, from the beginning, whatever was being read.
void TForm2::N47Click() {
    if (tts) tts->readAloud(rc->Text());
}

// "朗读所选": the selection; with nothing selected it only stops the reading.
void TForm2::N48Click() {
    if (tts) tts->readAloud(rc->SelText());
}

void TForm2::N57Click() {
    if (tts) tts->stopReading();
}

void TForm2::N58Click() {
    if (tts) tts->SpVoice1.pause();
}

void TForm2::N59Click() {
    if (tts) tts->SpVoice1.resume();
}

void TForm2::N50Click() {
    if (!tts) return;
    tts->show();
    tts->raise();
    tts->activateWindow();
}

void TForm2::N52Click() {
    N47Click();
}

void TForm2::N53Click() {
    N48Click();
}
