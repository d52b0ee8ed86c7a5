// gaojiso: the full-text search dialog — the text, the scope (all books, the current
// section, sub-category or a book of it) and the scan method.
#pragma once

#include "search/fulltextscope.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ClickableLabel;
class TForm2;

class Tgjso : public QDialog {
    Q_OBJECT
  public:
    explicit Tgjso(TForm2 *form2, QWidget *parent = nullptr);

    TForm2 *Form2;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QRadioButton *r1 = nullptr, *r2 = nullptr, *r3 = nullptr, *r4 = nullptr;
    QComboBox *shu = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *rr1 = nullptr, *rr2 = nullptr;
    ClickableLabel *Label3 = nullptr;

    void FormShow();
    void Edit2Change();
    void Edit2Click();
    void Button1Click();
    void Label3Click();

    // What the dialog was closed with: the scope of the checked button, with the section and
    // sub-category names of the captions and the id of the chosen book.
    ScanScope scope() const;
    bool byVolume() const;

  protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // The help link is green, as near to it as reads on the skin's window colour.
    void readableHelpLink();
    // The books of the current sub-category whose title holds `filter` ("" for all).
    void fillBooks(const QString &filter);
    void preselectBook(int id);
};
