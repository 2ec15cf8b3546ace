// zarvon-cli's console layer on Windows: a Ctrl+C on the console reaches the command as a
// stop, which it reports on standard error and turns into its failure exit code; a
// question's answer is waited for only until the command gives up.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

#include "cli/exit_codes.h"
#include "cli/console_io.h"
#include "cli/stop_signals.h"

namespace {

// Standard input that blocks until the test hands it bytes or ends it.
class CBlockingInput : public std::streambuf {
public:
    void Push(const std::string& bytes) {
        std::lock_guard<std::mutex> lk(m_mu);
        m_pending += bytes;
        m_cv.notify_all();
    }
    void End() {
        std::lock_guard<std::mutex> lk(m_mu);
        m_bEnded = true;
        m_cv.notify_all();
    }

protected:
    int_type underflow() override {
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait(lk, [this] { return !m_pending.empty() || m_bEnded; });
        if (m_pending.empty()) return traits_type::eof();
        m_buf.swap(m_pending);
        m_pending.clear();
        setg(m_buf.data(), m_buf.data(), m_buf.data() + m_buf.size());
        return traits_type::to_int_type(m_buf[0]);
    }

private:
    std::mutex m_mu;
    std::condition_variable m_cv;
    std::string m_pending, m_buf;
    bool m_bEnded = false;
};

TEST(Console, AnswerIsWaitedForUntilTheCommandGivesUp) {
    // Outlives the test: a reader left waiting still holds it.
    static CBlockingInput input;
    std::streambuf* saved = std::cin.rdbuf(&input);

    // A line that comes while the command waits is the answer.
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        input.Push("yes\r\n");
    });
    std::string line;
    EXPECT_TRUE(ReadLineUntil(line, [] { return false; }));
    EXPECT_EQ(line, "yes");
    typist.join();

    // Nothing comes: the wait ends as soon as the command gives up (a stop request, an
    // aborted job), and the command goes on.
    std::atomic<int> nAsked{0};
    EXPECT_FALSE(ReadLineUntil(line, [&] { return ++nAsked > 3; }));
    EXPECT_EQ(nAsked.load(), 4);

    input.End();  // the reader left waiting ends
    std::cin.rdbuf(saved);
}

TEST(StopSignals, CtrlCOnTheConsoleStopsTheCommand) {
    InstallStopSignals();
    EXPECT_EQ(StopSignal(), 0);
    // A console of the test's own: the event needs one, and reaches every program
    // attached to it.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    // The handler runs on a thread of its own: wait for it, within a bound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (StopSignal() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(StopSignal(), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReportStop("search aborted; nothing was sent"), EXIT_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zarvon-cli: stopped by Ctrl+C: search aborted; nothing was sent\n");
}

}  // namespace
