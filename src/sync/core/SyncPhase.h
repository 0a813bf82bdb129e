#pragma once

#include <optional>
#include <string>
#include <string_view>

// The phases of a synchronisation run and the ends of the steps that move it on.
namespace quorvel::sync {

// Each phase is named after the work that has just ended; the engine starts the work that follows.
// A run goes 0, then 1 and 2 for every further page, then 3, 4, 5, 7, 8 and 6.
enum class InkServerSynchronizePhase {
    start,                       // 0: the first stroke page
    downloadStrokeDataRemaining, // 1: move the read pointer to the next page
    dataPointerChanged,          // 2: the next stroke page
    moveDataPointerToLast,       // 3: move the read pointer past the last page, if it names one
    downloadStrokeDataFinished,  // 4: the storage file list for downloading
    downloadFileDataFinished,    // 5: the storage file list for uploading
    uploadStrokeDataFinished,    // 6: the end of the run
    uploadFileDataFinished,      // 7: the recordings' metadata
    updateFileMetadataFinished,  // 8: the upload of unsynchronised strokes
};

// The number a phase has in the order of the enumeration (what the phase hook records).
constexpr int number(InkServerSynchronizePhase phase)
{
    return static_cast<int>(phase);
}

// Which storage file list a scan is for; the text is what the requests and traces name.
enum class FileListUse { download, upload };

constexpr std::string_view text(FileListUse use)
{
    return use == FileListUse::download ? "Download" : "Upload";
}

// How a step of the chain ended. Every step ends with exactly one of these, or with none when the
// run was cancelled; it reaches the machine as a queued event, never inside the call that started it.
struct StepEnd {
    enum class Kind {
        strokePageHandled,    // the page's strokes are stored, or the ink store has nothing left
        dataPointerMoved,     // the read pointer move was answered 200
        fileDownloadsEnded,   // every audio download has ended, or none was needed
        fileUploadsEnded,     // every audio upload has ended, or none was needed
        metadataUpdatesEnded, // every metadata update has ended
        strokeUploadEnded,    // every stroke upload group has its final outcome
        strokeDownloadAbandoned,  // a page could not be read (reported): the download ends, the rest goes on
        failed,               // the step reported a failure and the chain ends here
    };
    Kind kind = Kind::failed;
    // strokePageHandled only: the last page's has-more flag (false after a 404), and its next-data
    // pointer (none: the pointer the engine holds stays, as after a 404).
    bool hasMore = false;
    std::optional<std::string> nextDataPointer;
};

} // namespace quorvel::sync
