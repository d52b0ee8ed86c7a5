#include "app/skins.h"

#include "app/Unit2.h"
#include "app/settings.h"
#include "platform/skinfile.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>

QStringList skinNames() {
    return QStringLiteral(
               "Amethyst Kamri|Iceberg Classico|Cyan Night|Auric|Lavender Classico|"
               "Emerald Light Slate|Luna|Cyan Dusk|Silver|Aqua Light Slate|Slate Classico|"
               "Sapphire Kamri|Metropolis UI Blue|Turquoise Gray|Light|Metropolis UI Green|"
               "Smokey Quartz Kamri")
        .split(QLatin1Char('|'));
}

QString skinFilePath(const QString &name) {
    QString file = name;
    file.remove(QLatin1Char(' '));
    return QStringLiteral("style/") + file + QStringLiteral(".vsf");
}

void useBuiltInSkin() {
    StyleManager &styles = StyleManager::instance();
    if (!styles.isKnown(kBuiltInSkin))
        styles.add(readSkinFile(QStringLiteral(":/skins/CyanNight.vsf")));
    styles.setStyle(kBuiltInSkin);
}

void TForm2::loadskin(const QString &name) {
    StyleManager::instance().loadFromFile(skinFilePath(name));
}

void TForm2::buildskinmenu() {
    const QString stored = ini().ReadString(kSettingsSection, QStringLiteral("皮肤"), kBuiltInSkin);
    skinGroup = new QActionGroup(this);
    for (const QString &name : skinNames()) {
        QAction *item = pf->addAction(name);
        skinGroup->addAction(item);
        tick(item, name == stored);
        connect(item, &QAction::triggered, this,
                [this, item] { guarded(OnError::Report, [&] { changepf(item); }); });
    }
}

void TForm2::changepf(QAction *sender) {
    tick(sender, true);
    const QString name = sender->text();
    // Stored first: a skin that fails to load is still the one tried at the next start.
    writeini(QStringLiteral("皮肤"), name);
    StyleManager &styles = StyleManager::instance();
    // A skin loaded once stays known; choosing it again only switches to it. A file that is
    // missing or broken throws, the error report says why and the skin in use stays.
    if (!styles.isKnown(name)) loadskin(name);
    styles.setStyle(name);
}
