// The listener's batch receive on a socket tied to loopback: datagrams queued while nobody
// reads come off in batches of at most DatagramBatch::kMax, each with its true length and
// whether it arrived for the adapter.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "base/socket_io.h"
#include "discovery/adapter_link.h"
#include "test_support.h"

namespace {

struct Sent {
    const char* to;
    size_t len;
    bool ours;
};

TEST(BatchReceive, TakesEveryQueuedDatagramWithLengthAndArrivalInBatches) {
    REQUIRE_NAMESPACE();
    in_addr addr{};
    inet_pton(AF_INET, "127.0.0.1", &addr);
    AdapterLink link;
    FindAdapterLink(addr, link);
    ASSERT_NE(link.nIfIndex, 0u);
    zv::socket_t s = zv::OpenUdpSocket();
    ASSERT_NE(s, zv::kNoSocket);
    zv::SetReceiveBuffer(s, 1 << 20);
    ASSERT_EQ(BindAdapterSocket(s, link, 0), 0);
    sockaddr_in local{};
    socklen_t slen = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &slen);

    // A mix the listener meets: plain replies, one for another local address, one too
    // long for the buffer, an empty one; then enough replies for more than two batches.
    std::vector<Sent> sent = {{"127.0.0.1", 516, true},
                              {"127.0.0.2", 516, false},
                              {"127.0.0.1", 1500, true},
                              {"127.0.0.1", 0, true},
                              {"127.255.255.255", 4, true}};
    while (sent.size() < 2 * DatagramBatch::kMax + 7) sent.push_back({"127.0.0.1", 20, true});
    int out = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(out, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    std::vector<uint8_t> bytes(1500);
    for (size_t i = 0; i < sent.size(); ++i) {
        sockaddr_in to = local;
        inet_pton(AF_INET, sent[i].to, &to.sin_addr);
        bytes[0] = static_cast<uint8_t>(i);
        ASSERT_EQ(sendto(out, bytes.data(), sent[i].len, 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof to),
                  static_cast<ssize_t>(sent[i].len));
    }
    close(out);

    DatagramBatch batch;
    std::vector<int> counts;
    size_t k = 0;
    for (int n; (n = ReceiveBatch(s, link, batch)) > 0;) {
        counts.push_back(n);
        for (int i = 0; i < n; ++i, ++k) {
            ASSERT_LT(k, sent.size());
            EXPECT_EQ(batch.len[i], static_cast<int>(sent[k].len)) << "datagram " << k;
            EXPECT_EQ(batch.ours[i], sent[k].ours) << "datagram " << k;
            if (sent[k].len > 0 && sent[k].len <= DISCOVERY_RECV_BUFFER) {
                EXPECT_EQ(batch.buf[i][0], static_cast<uint8_t>(k)) << "in order";
            }
        }
    }
    EXPECT_EQ(k, sent.size()) << "every queued datagram, none left behind";
    EXPECT_EQ(counts, (std::vector<int>{DatagramBatch::kMax, DatagramBatch::kMax, 7}));
    EXPECT_EQ(ReceiveBatch(s, link, batch), 0) << "nothing pending: no wait, no error";
    zv::CloseSocket(s);
}

}  // namespace
