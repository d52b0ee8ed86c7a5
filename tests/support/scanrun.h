// Runs a full-text scan to its end on the test's thread (20 s at most); a scan that does not
// end or ends in an error fails the test.
#pragma once

#include "platform/guard.h"
#include "search/fulltextscan.h"

#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// The matches; with `lines` the progress lines, with `stats` what the scan read.
inline std::vector<qint64> runScanToEnd(FullTextRequest r, QStringList *lines = nullptr,
                                        FullTextScan::Stats *stats = nullptr) {
    FullTextScan scan(std::move(r), [] {});
    scan.start();
    QElapsedTimer clock;
    clock.start();
    while (!scan.finished() && clock.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(scan.finished());
    if (scan.error()) ADD_FAILURE() << errorText(scan.error()).toStdString();
    if (lines) *lines = scan.takeProgress();
    if (stats) *stats = scan.stats();
    return scan.takeMatches();
}
