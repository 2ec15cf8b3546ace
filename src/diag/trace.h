// The trace channel: printf-style diagnostic lines handed to an outside viewer, if one
// is listening. The viewer is a process bound to one of two well-known UNIX datagram
// socket names, tried in order, in a folder private to the user; lines are 8-bit text,
// cut at 1023 bytes.
//
// Each datagram is: the tag 0x6E697774 (little-endian, the bytes "twin"), the byte count
// (32-bit little-endian), then the bytes of the line without a terminating zero.
//
// A line never waits: the program keeps one non-blocking socket connected to the viewer
// it found, and a line the viewer has no room for is dropped. With no viewer a line
// costs nothing but a clock read; the names are tried again at most once a second, so a
// viewer that starts is picked up within a second.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t TRACE_COPYDATA_TAG = 0x6E697774;
constexpr size_t TRACE_MAX_TEXT = 1023;

// The two viewer names, in the order they are tried.
constexpr const char* TRACE_VIEWER_PRIMARY = "TraceWin TRACE Window";
constexpr const char* TRACE_VIEWER_SECONDARY = "MfxTraceWindow";

void TraceOut(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace zv {

// The user's own folder for the viewers' sockets: "$XDG_RUNTIME_DIR/zarvon-trace", or
// without that variable "/tmp/zarvon-trace-USER".
std::string DefaultTraceDirectory();
// Folder holding the viewers' sockets (DefaultTraceDirectory() unless changed; tests
// point it at a folder of their own). Changing it drops the viewer found so far.
void SetTraceDirectory(const std::string& dir);
std::string TraceDirectory();
// Full socket path of a viewer name.
std::string TraceSocketPath(const char* viewerName);
// True when dir is a real folder (no symbolic link) owned by this user with no access
// for anyone else: only then do lines go there.
bool IsPrivateTraceDirectory(const std::string& dir);
// Creates dir with mode 0700 when it is missing; true when it is private afterwards.
bool MakePrivateTraceDirectory(const std::string& dir);

}  // namespace zv
