#include "diag/trace.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// A viewer bound to one of the two names, read without blocking.
class Viewer {
public:
    explicit Viewer(const char* name) {
        fd_ = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::string p = zv::TraceSocketPath(name);
        unlink(p.c_str());
        std::strcpy(a.sun_path, p.c_str());
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        path_ = p;
    }
    ~Viewer() {
        close(fd_);
        unlink(path_.c_str());
    }
    // Returns the packet, or "" when none waits.
    std::string Take() {
        char buf[4096];
        ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

private:
    int fd_;
    std::string path_;
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zarvon-trace-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        zv::SetTraceDirectory(dir_);
    }
    void TearDown() override { rmdir(dir_.c_str()); }
    std::string dir_;
};

uint32_t LE32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Lines traced on another thread; Wait reports whether all of them returned in time.
class Tracer {
public:
    explicit Tracer(int nLines)
        : t_([this, nLines] {
              for (int i = 0; i < nLines; ++i) TraceOut("\n line %d", i);
              std::lock_guard<std::mutex> lk(mu_);
              bDone_ = true;
              cv_.notify_all();
          }) {}
    ~Tracer() { t_.join(); }
    bool Wait(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lk(mu_);
        return cv_.wait_for(lk, limit, [this] { return bDone_; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool bDone_ = false;
    std::thread t_;
};

TEST_F(TraceTest, NoViewerReturnsAtOnce) {
    // With nothing listening a line waits for nothing: 100 000 of them all return.
    Tracer t(100000);
    EXPECT_TRUE(t.Wait(std::chrono::seconds(20)));
    // They were dropped, not kept for a viewer that starts later.
    Viewer late(TRACE_VIEWER_PRIMARY);
    EXPECT_EQ(late.Take(), "");
}

TEST_F(TraceTest, ViewerThatNeverReadsCannotHoldTheCallerUp) {
    Viewer v(TRACE_VIEWER_PRIMARY);
    // The viewer reads nothing while thousands of lines are traced: its queue fills after
    // a few, and every further line must be dropped instead of waiting for room.
    Tracer t(5000);
    ASSERT_TRUE(t.Wait(std::chrono::seconds(20))) << "TraceOut blocked on a full viewer";
    // What did arrive is whole and in order: the first lines, then nothing.
    std::string first = v.Take();
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first.substr(8), "\n line 0");
    int nArrived = 1;
    while (!v.Take().empty()) ++nArrived;
    EXPECT_LT(nArrived, 5000);
    // Reading again makes room: the next line arrives.
    TraceOut("\n after");
    EXPECT_EQ(v.Take().substr(8), "\n after");
}

// A viewer that starts after a line found none is not looked for at every line (at most
// once a second), but a later line finds it.
TEST_F(TraceTest, ViewerStartedLaterIsFoundByALaterLine) {
    const auto looked = std::chrono::steady_clock::now();
    TraceOut("\n before");  // no viewer: dropped
    Viewer v(TRACE_VIEWER_SECONDARY);
    TraceOut("\n at once");
    const std::string atOnce = v.Take();
    if (std::chrono::steady_clock::now() - looked < std::chrono::milliseconds(900)) {
        EXPECT_EQ(atOnce, "") << "looked for again within the second";
    }
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.empty() && std::chrono::steady_clock::now() < end) {
        TraceOut("\n probe");
        got = v.Take();
        if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(got.substr(std::min<size_t>(8, got.size())), "\n probe");
}

TEST(TraceFolder, OnlyAFolderOfThisUserAloneIsUsed) {
    char tmpl[] = "/tmp/zarvon-trace-dir-XXXXXX";
    std::string base = mkdtemp(tmpl);
    const std::string made = base + "/made";
    EXPECT_TRUE(zv::MakePrivateTraceDirectory(made));
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(zv::MakePrivateTraceDirectory(made));  // already there and private

    const std::string open = base + "/open";
    mkdir(open.c_str(), 0700);
    chmod(open.c_str(), 0755);
    EXPECT_FALSE(zv::MakePrivateTraceDirectory(open));  // readable by others: not loosened
    ASSERT_EQ(stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);  // nor changed

    const std::string link = base + "/link";
    ASSERT_EQ(symlink(made.c_str(), link.c_str()), 0);
    EXPECT_FALSE(zv::IsPrivateTraceDirectory(link));

    if (geteuid() == 0) {  // only root can hand a folder to another user
        const std::string other = base + "/other";
        mkdir(other.c_str(), 0700);
        ASSERT_EQ(chown(other.c_str(), 12345, 12345), 0);
        EXPECT_FALSE(zv::MakePrivateTraceDirectory(other));
    }

    // Lines never go to a viewer in a folder that is not private.
    zv::SetTraceDirectory(open);
    {
        Viewer v(TRACE_VIEWER_PRIMARY);
        TraceOut("\n secret");
        EXPECT_EQ(v.Take(), "");
    }
    std::system(("rm -rf '" + base + "'").c_str());
}

TEST(TraceFolder, DefaultIsTheUsersRuntimeFolderElseOneNamedForTheUser) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(zv::DefaultTraceDirectory(), "/run/user/4242/zarvon-trace");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(zv::DefaultTraceDirectory(),
              std::string("/tmp/zarvon-trace-") + getpwuid(geteuid())->pw_name);
    if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST_F(TraceTest, PacketIsTagCountBytes) {
    Viewer v(TRACE_VIEWER_SECONDARY);
    TraceOut("\n SetBindIPAddr ip=%s", "127.0.0.1");
    std::string p = v.Take();
    ASSERT_GE(p.size(), 8u);
    EXPECT_EQ(p.substr(0, 4), "twin");
    EXPECT_EQ(LE32(p, 0), TRACE_COPYDATA_TAG);
    EXPECT_EQ(LE32(p, 4), p.size() - 8);
    EXPECT_EQ(p.substr(8), "\n SetBindIPAddr ip=127.0.0.1");
}

TEST_F(TraceTest, PrimaryViewerTakesPrecedence) {
    Viewer second(TRACE_VIEWER_SECONDARY);
    Viewer first(TRACE_VIEWER_PRIMARY);
    TraceOut("\n uninitsocket");
    EXPECT_EQ(first.Take().substr(8), "\n uninitsocket");
    EXPECT_EQ(second.Take(), "");
}

TEST_F(TraceTest, LongLineCutAt1023Bytes) {
    Viewer v(TRACE_VIEWER_PRIMARY);
    std::string big(2000, 'x');
    TraceOut("%s", big.c_str());
    std::string p = v.Take();
    EXPECT_EQ(LE32(p, 4), 1023u);
    EXPECT_EQ(p.substr(8), std::string(1023, 'x'));
}

}  // namespace
