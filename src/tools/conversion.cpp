// Traditional/simplified conversion of the reader's text, and the conversion tool window.
#include "app/Unit2.h"
#include "platform/richedit.h"
#include "tools/chineseconversion.h"
#include "tools/fanjian.h"

// The reader gets the converted text as plain text: highlighting is gone, and its change
// handling runs as for any new text. The selected node, the chapter and siteurl stay.
void TForm2::N26Click() {
    rc->SetText(zhuanfan(rc->Text()));
}

void TForm2::N27Click() {
    rc->SetText(zhuanjian(rc->Text()));
}

void TForm2::N70Click() {
    if (ffjzh) ffjzh->showTool();
}
