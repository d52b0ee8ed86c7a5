// Skins: our own skin-file format (docs/skins.md) and the style manager that knows the skins
// loaded so far and switches the whole program between them.
//
// A skin file is UTF-8 text: the line "KelvaroSkin 1", the skin's name, its palette, the named
// colours of its style sheet, and the Qt style sheet itself, which refers to every colour by
// name ("@menu-text"), so that all the colours a skin draws are in one place where they can
// be checked.
#pragma once

#include <QMap>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A file that cannot be read or is not a skin; the text says what and where, for the user.
class SkinError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SkinFile {
    QString name;
    // Every colour of the file by the name the style sheet uses: the palette's entries
    // ("window-text"; the disabled ones as "disabled-text") and the named colours.
    QMap<QString, QColor> colours;
    QPalette palette;
    QString styleSheet; // with every "@name" replaced by its colour
};

// The palette entries a skin must give, by their names in the file.
QStringList requiredPaletteEntries();
// The named colours a skin must give for the windows of the program.
QStringList requiredSkinColours();

// Reads a skin from the text of a file; `source` names it in the error messages.
// Throws SkinError.
SkinFile parseSkin(const QByteArray &text, const QString &source);
// Reads a skin file. Throws SkinError when it is missing, unreadable or not a skin.
SkinFile readSkinFile(const QString &path);

// The one style manager of the program: the skins known so far (built in or loaded, each
// under the name its file gives) and the one in use.
class StyleManager {
  public:
    static StyleManager &instance();

    QStringList styleNames() const { return skins_.keys(); }
    bool isKnown(const QString &name) const { return skins_.contains(name); }
    QString activeStyle() const { return active_; }
    const SkinFile *skin(const QString &name) const;

    // Makes `skin` known under its name (a later one of the same name replaces it).
    void add(const SkinFile &skin);
    // Reads a skin file and makes its skin known; returns the name written in the file.
    // Throws SkinError; nothing changes then.
    QString loadFromFile(const QString &path);
    // Switches every window to the skin `name`. Throws SkinError when no skin of that name is
    // known; the skin in use stays.
    void setStyle(const QString &name);
    // Forgets every skin but `keep` (tests start each case from the built-in skin alone).
    void forgetAllBut(const QString &keep);

  private:
    QMap<QString, SkinFile> skins_;
    QString active_;
};
