// The addresses the link commands open: one table of the fixed links, the rule for the pages
// of the item on display, the web-disk search address and the about box's text. Values in,
// values out; the handlers in links.cpp read the window, call these and open the result.
#pragma once

#include "dataaccess/configuration.h"

#include <QString>
#include <optional>

namespace weblinks {

// The program's file version and the number the update check compares with.
inline constexpr const char *kFileVersion = "3.2.5.0";
inline constexpr int kVersionNumber = 3250;

// The address of a fixed link command by its component name ("N87", "PDF1", "Label1"): one of
// the five sites followed by its path. Nothing for a name that is no fixed link.
std::optional<QString> fixedLinkAddress(const Configuration &config, const QString &component);

// The comment (suffix "&a=pinglun") and correction ("&a=jiuzheng") pages of what the reader
// shows. Only an item's page takes the suffix: the site's own address, as at start, and its
// home page, as after a full-text search, are opened as they are; with a suffix they would
// lead nowhere.
QString itemPageAddress(const QString &siteurl, const QString &productSite, const QString &suffix);

// The web-disk search for `text` on the site numbered `siteCode` ("1" to "5").
QString diskSearchAddress(const QString &diskSearchSite, const QString &text,
                          const QString &siteCode);

// The about box's text: name, version, what the program is and where its data come from.
QString aboutText();

// The change log the program ships.
inline constexpr const char *kChangeLogName = "新版更新日志.txt";
// Where "查看更新日志" finds the change log: the working directory first (the run command puts
// it beside the library); else the copy installed with the program (`dataFolders`, searched in
// order); else the bare name, which the shell resolves in the working directory.
QString changeLogPath(const QString &workingFolder, const QStringList &dataFolders);

} // namespace weblinks
