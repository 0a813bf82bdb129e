/*
 * Test doubles that keep the last progress, count and status the import showed, and count how
 * often the save and completion steps are started.
 */
#pragma once

#include "recorder/ImportSession.h"

#include <string>

namespace quorvel::recorder::test {

// Keeps what the import last showed.
class RecordingDisplay final : public ImportDisplay {
public:
    std::string progress, count, status;
    // Stays -1 until showProgress is first called.
    int percent = -1;
    void showProgress(int value, const std::string& text) override
    {
        percent = value;
        progress = text;
    }
    void showTransferCount(const std::string& text) override { count = text; }
    void showStatus(const std::string& key) override { status = key; }
};

// Counts the steps the completion check starts.
class CountingSteps final : public ImportSteps {
public:
    int saveStarts = 0;
    int completions = 0;
    void offlineStorkeAndDotDataSynchronization() override { ++saveStarts; }
    void showTransferComplete() override { ++completions; }
};

} // namespace quorvel::recorder::test
