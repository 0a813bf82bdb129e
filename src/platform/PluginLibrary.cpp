/*
 * Loads a plugin shared object lazily under one mutex. entry runs dlopen once, looks up the entry
 * symbol and records any failure message. Every later call returns that first answer. available
 * and failure read the same state under the same lock.
 */
#include "platform/PluginLibrary.h"

#include <system_error>

#include <dlfcn.h>

namespace quorvel::platform {

PluginLibrary::PluginLibrary(std::filesystem::path file, std::string entryName)
    : file_(std::move(file)), entryName_(std::move(entryName))
{
}

std::filesystem::path PluginLibrary::besideProgram(std::string_view fileName)
{
    std::error_code error;
    // On Linux /proc/self/exe links to the running executable; an unreadable link gives an empty
    // path.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path() / fileName;
}

bool PluginLibrary::available() const
{
    std::lock_guard lock(opening_);
    if (opened_)
        return entry_ != nullptr;
    std::error_code error;
    return std::filesystem::is_regular_file(file_, error);
}

void* PluginLibrary::entry()
{
    std::lock_guard lock(opening_);
    if (opened_)
        return entry_;
    // This is set before trying, so a failed open is never retried.
    opened_ = true;
    // Only a full path: a bare name would be looked for along the library path.
    if (!file_.is_absolute()) {
        failure_ = "the plugin has no place: " + file_.string();
    } else if (void* library = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        entry_ = ::dlsym(library, entryName_.c_str());
        if (!entry_)
            failure_ = "the plugin " + file_.string() + " has no " + entryName_;
    } else {
        const char* reason = ::dlerror();
        // dlerror may give null, and then the file name stands in as the reason.
        failure_ = "the plugin cannot be opened: " + std::string(reason ? reason : file_.string());
    }
    return entry_;
}

std::string PluginLibrary::failure() const
{
    std::lock_guard lock(opening_);
    return failure_;
}

} // namespace quorvel::platform
