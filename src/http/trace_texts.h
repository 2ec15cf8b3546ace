// The transport's trace texts that more than one request writes; the Chinese ones in
// GBK, as the trace viewer expects them.
#pragma once

namespace zv::http {

constexpr const char* kTraceBadUrl =
    "\r\n---%s:\xbd\xe2\xce\xf6IP\xba\xcd\xb6\xcb\xbf\xda\xca\xa7\xb0\xdc---";
constexpr const char* kTraceCmdConnect =
    "\r\n---\xc1\xac\xbd\xd3%s\xb6\xcb\xbf\xda%d\xca\xa7\xb0\xdc---m_nRetVal=%d---";
constexpr const char* kTraceUploadConnect =
    "\r\n---\xc1\xac\xbd\xd3%s\xb6\xcb\xbf\xda%d\xca\xa7\xb0\xdc---";

}  // namespace zv::http
