/*
 * Pins down how the library folder is chosen. userLibraryFolder derives the per-user folder from a
 * LibraryEnvironment. libraryFolderArgument reads the command line and returns no value when the
 * working directory should be kept. Both tests are table-driven, with SCOPED_TRACE naming the
 * failing case.
 */
#include "app/libraryfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryFolder, TheUsersFolderFollowsTheRunCommand) {
    // The cases fix three rules. A non-empty first field wins, with its trailing slash dropped. An
    // absolute second field replaces the home-based .local/share. A relative second field is
    // ignored, and the home-based path is used.
    const struct {
        LibraryEnvironment env;
        QString folder;
    } cases[] = {
        {{"", "", "/home/li"}, "/home/li/.local/share/Kelvaro/library"},
        {{"", "/data/xdg", "/home/li"}, "/data/xdg/Kelvaro/library"},
        {{"", "/data/xdg/", "/home/li"}, "/data/xdg/Kelvaro/library"},
        {{"", "relative/xdg", "/home/li"}, "/home/li/.local/share/Kelvaro/library"},
        {{"/srv/books/", "/data/xdg", "/home/li"}, "/srv/books"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(userLibraryFolder(c.env).toStdString(), c.folder.toStdString());
    }
}

TEST(LibraryFolder, TheCommandLineNamesTheFolderOrLeavesTheWorkingDirectory) {
    const LibraryEnvironment env{"", "", "/home/li"};
    // The cases fix four rules. The option that comes later wins. "--library" with no value after
    // it yields nothing. Both the "--library value" and "--library=value" forms work, with a
    // trailing slash dropped. The first element is skipped as the program's name.
    const struct {
        QStringList arguments;
        std::optional<QString> folder;
    } cases[] = {
        {{"kelvaro"}, std::nullopt},
        {{"kelvaro", "--user-library"}, "/home/li/.local/share/Kelvaro/library"},
        {{"kelvaro", "--library", "/srv/书库/"}, "/srv/书库"},
        {{"kelvaro", "--library=/srv/a"}, "/srv/a"},
        {{"kelvaro", "--library"}, std::nullopt}, // no folder after it
        {{"kelvaro", "--library", "/srv/a", "--user-library"},
         "/home/li/.local/share/Kelvaro/library"},
        {{"kelvaro", "--user-library", "--library", "/srv/a"}, "/srv/a"},
        // The program's own name is no option.
        {{"--user-library"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(libraryFolderArgument(c.arguments, env), c.folder);
    }
}

} // namespace
