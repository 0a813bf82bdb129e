#pragma once

namespace quorvel::platform {
class Clock;
class Scheduler;
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
} // namespace quorvel::platform

namespace quorvel::sync {

class RecordingDuration;
class SyncHttp;

// What the engine lends its steps for as long as it lives. Main thread unless a queue says otherwise.
struct SyncStepServices {
    SyncHttp& http;
    const platform::ServiceConfiguration& configuration;
    platform::SerialQueue& pageQueue;    // "synchronize_page_queue"
    platform::SerialQueue& strokeQueue;  // "synchronize_Stroke_queue"
    platform::Scheduler& scheduler;      // main-thread timers
    const platform::Clock& clock;
    // The program's settings: the recording folder and the pages' language, read on the workers too.
    const platform::UserDefaults& defaults;
    // The recordings' running times for their metadata, read on a worker; none: no metadata is written.
    RecordingDuration* recordingDuration = nullptr;
};

} // namespace quorvel::sync
