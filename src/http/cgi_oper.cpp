/*
 * CCgiOper runs one HTTP request per call through m_CgiSock and turns what the socket left behind
 * into a 1/0 result plus the caller's code and contentLen out-parameters. Plain commands and
 * uploads are judged by verdict helpers over the reply body. Parameter queries tokenize the raw
 * reply into a map and read keys from it.
 */
#include "http/cgi_oper.h"

#include <cstring>

#include "base/text_conv.h"

using namespace zv::http;
using zv::WideToOem;

// CommandReplyVerdict judges the reply body together with the socket's return code, and it also
// sets code.
int CCgiOper::ExecCgiCmd(const std::string& url, int timeout, int& code, int& contentLen) {
    m_CgiSock.SendCgiCmd(url, timeout);  // an empty reply simply matches no rule
    contentLen = m_CgiSock.m_nContentLen;
    return CommandReplyVerdict(m_CgiSock.m_strReply, m_CgiSock.m_nRetVal, code);
}

int CCgiOper::ParseCgiReply(const std::string& url, int timeout, CgiParamMap& map, int& code,
                            int& contentLen) {
    m_CgiSock.SendCgiCmd(url, timeout);
    code = m_CgiSock.m_nRetVal;
    contentLen = m_CgiSock.m_nContentLen;
    // The raw reply, header lines included; the buffer's last byte always stays 0.
    const char* raw = m_CgiSock.m_szRecvBuf;
    size_t len = strnlen(raw, sizeof m_CgiSock.m_szRecvBuf);
    // Nothing was received: the map stays untouched and code keeps the socket's value.
    if (len == 0) return 0;
    ParseCgiTokens(std::string_view(raw, len), map);
    return 1;
}

int CCgiOper::GetCgiParams(const std::string& url, int timeout,
                           const std::vector<std::wstring>& keys, std::vector<std::wstring>& values,
                           int& code, int& contentLen) {
    CgiParamMap map;
    if (!ParseCgiReply(url, timeout, map, code, contentLen)) return 0;
    // A nonzero socket code fails the call before any key is looked up.
    if (code != 0) return 0;
    if (map.empty()) {
        code = RET_NO_PARAMS;
        return 0;
    }
    // A result value that names a failure is one, whatever values stand beside it.
    if (auto it = map.find(L"result"); it != map.end()) {
        ResultSays says = JudgeResultValue(WideToOem(Trim(it->second)));
        if (says == ResultSays::kAuthFailed || says == ResultSays::kFailed) {
            code = says == ResultSays::kAuthFailed ? RET_AUTH_FAILED : RET_FAILED;
            return 0;
        }
    }
    // Values are appended, not cleared: each key adds exactly one entry, in the order of keys. A
    // key the reply lacks adds "NotFindKey".
    for (const std::wstring& key : keys) {
        auto it = map.find(key);
        values.push_back(it != map.end() ? it->second : L"NotFindKey");
    }
    code = RET_OK;
    return 1;
}

int CCgiOper::UpgradeFile(const std::string& url, int timeout, const std::wstring& filePath,
                          const std::wstring& md5Text, int& code, int& contentLen) {
    int bRet = m_CgiSock.SendCgiCmd_UpgradeFile(url, timeout, filePath, md5Text);
    code = m_CgiSock.m_nRetVal;
    contentLen = m_CgiSock.m_nContentLen;
    if (!bRet) {
        // A failed send that left code at 0 still reports RET_FAILED, so a 0 result never comes
        // with code 0.
        if (code == 0) code = RET_FAILED;
        return 0;
    }
    if (code != 0) return 0;  // the reply was not read
    return UploadReplyVerdict(m_CgiSock.m_strReply, code);
}

int CCgiOper::DownloadFile(const std::string& url, int timeout, char* buffer, size_t bufferSize,
                           int& code, int& contentLen) {
    int bRet = m_CgiSock.SendCgiCmd_DownloadFile(url, timeout, buffer, bufferSize);
    code = m_CgiSock.m_nRetVal;
    contentLen = m_CgiSock.m_nContentLen;
    return bRet;
}
