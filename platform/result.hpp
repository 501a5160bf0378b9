// The named results that the platform layer's file operations pass up.
// Plain values only; no operating-system types leak through them.
#pragma once

namespace platform {

// Every Result says whether the operation did what it was asked: none may
// be dropped unread.
enum class [[nodiscard]] Result{
    kOk,
    // The file is held exclusively by another open (another node): the
    // sharing violation of DOS, worth retrying.
    kAccessDenied,
    // The file or a directory on its path does not exist.
    kNotFound,
    // The entry is there but is not what the operation works on (a
    // directory, a device, a FIFO, a socket).
    kNotPlainFile,
    // Any other failure (permissions, no space, too many open files).
    kFailed,
};

}  // namespace platform
