// A waiter made before the sockets library was started (a window's search objects exist
// before their first socket): a Wake still ends its socket waits, before or during them.
#include <gtest/gtest.h>

#include <future>

#include "base/socket_io.h"

TEST(SocketWaiterWin, WakeEndsSocketWaitsOfAWaiterMadeBeforeTheLibrary) {
    zv::CSocketWaiter waiter;  // the library is not started yet
    ASSERT_EQ(zv::StartSockets(), 0);
    const zv::socket_t s = zv::OpenUdpSocket();
    ASSERT_NE(s, zv::kNoSocket);

    // A Wake before the wait ends it at once.
    waiter.Wake();
    EXPECT_EQ(waiter.WaitEither(s, zv::kNoSocket, 30000), zv::CSocketWaiter::kWoken);

    // A Wake while the wait runs ends it (a lost wake would return kTimeout after 30 s).
    for (int i = 0; i < 3; ++i) {
        auto wait = std::async(std::launch::async,
                               [&] { return waiter.WaitEither(s, zv::kNoSocket, 30000); });
        waiter.Wake();
        EXPECT_EQ(wait.get(), zv::CSocketWaiter::kWoken) << "round " << i;
    }
    zv::CloseSocket(s);
    zv::StopSockets();
}
