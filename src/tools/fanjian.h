// fanjian: the traditional/simplified conversion tool — text typed or pasted on the left,
// converted on the right.
#pragma once

#include <QDialog>

class QPushButton;
class TForm2;
class TMemo;

class Tffjzh : public QDialog {
    Q_OBJECT
  public:
    explicit Tffjzh(TForm2 *form2, QWidget *parent = nullptr);

    TForm2 *Form2;
    TMemo *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    TMemo *Memo2 = nullptr;

    void Button1Click();
    void Button2Click();
    // Shows the window modelessly, centred over the main window the first time, and brings
    // it to the front. Closing it only hides it; the two boxes keep their text.
    void showTool();

  private:
    bool placed_ = false;
};
