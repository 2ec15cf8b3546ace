// The search session's inbox stays bounded while nobody drains it: a camera's newer reply
// replaces its queued one, prunes in a row count once, and past the bound a camera not
// yet queued is dropped, while everything else keeps its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sink_queue.h"
#include "base/app_messages.h"
#include "base/fixed_field.h"

namespace {

SinkMessage Camera(uint32_t n, const std::string& ip, const std::string& name = "cam") {
    SinkMessage m;
    m.message = WM_SEARCH_RESULT;
    m.wParam = zv::WPARAM(SEARCH_EVENT_FOUND);
    m.pBlock = std::make_unique<CameraEntry>();
    const uint8_t mac[6] = {0x02, 0, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8),
                            uint8_t(n)};
    std::memcpy(m.pBlock->params.byMacAddr, mac, 6);
    zv::CopyToField(m.pBlock->params.szIP, ip);
    zv::CopyToField(m.pBlock->params.szName, name);
    return m;
}

SinkMessage Plain(uint32_t message, zv::WPARAM wParam = 0) {
    SinkMessage m;
    m.message = message;
    m.wParam = wParam;
    return m;
}

// What a drain would see: "prune", "send-failed" or "<ip> <name>" per message.
std::vector<std::string> DrainAll(CSinkQueue& q) {
    std::vector<std::string> out;
    SinkMessage m;
    while (q.Pop(m)) {
        if (m.message == WM_SEARCH_PRUNE)
            out.push_back("prune");
        else if (m.pBlock)
            out.push_back(std::string(zv::FieldText(m.pBlock->params.szIP)) + " " +
                          std::string(zv::FieldText(m.pBlock->params.szName)));
        else
            out.push_back("send-failed");
    }
    return out;
}

TEST(SinkQueue, NewerReplyReplacesTheQueuedOneInItsPlace) {
    CSinkQueue q;
    q.Push(Camera(1, "10.0.0.1", "old"));
    q.Push(Plain(WM_SEARCH_PRUNE));
    q.Push(Plain(WM_SEARCH_RESULT, 2));
    q.Push(Camera(1, "10.0.0.1", "new"));  // merges into the first
    q.Push(Camera(1, "10.0.0.9", "moved"));  // same MAC, another address: its own message
    q.Push(Plain(WM_SEARCH_PRUNE));
    q.Push(Plain(WM_SEARCH_PRUNE));  // a prune behind a prune adds nothing
    EXPECT_EQ(q.Size(), 5u);
    EXPECT_EQ(DrainAll(q), (std::vector<std::string>{"10.0.0.1 new", "prune", "send-failed",
                                                     "10.0.0.9 moved", "prune"}));
    // Handled: the camera's next reply is queued again, not merged into nothing.
    q.Push(Camera(1, "10.0.0.1", "again"));
    EXPECT_EQ(DrainAll(q), (std::vector<std::string>{"10.0.0.1 again"}));
    EXPECT_EQ(q.Dropped(), 0u);
}

TEST(SinkQueue, PastTheBoundNewCamerasAreDroppedOthersStillCount) {
    CSinkQueue q;
    const uint32_t n = CSinkQueue::kMaxQueuedCameras + 500;
    for (uint32_t i = 0; i < n; ++i) q.Push(Camera(i, "10.1.0.1"));
    EXPECT_EQ(q.Size(), CSinkQueue::kMaxQueuedCameras);
    EXPECT_EQ(q.Dropped(), 500u);
    // A queued camera still takes its newer reply; other messages still queue.
    q.Push(Camera(0, "10.1.0.1", "newest"));
    q.Push(Plain(WM_SEARCH_RESULT, 1));
    EXPECT_EQ(q.Size(), CSinkQueue::kMaxQueuedCameras + 1);
    std::vector<std::string> seen = DrainAll(q);
    ASSERT_EQ(seen.size(), CSinkQueue::kMaxQueuedCameras + 1);
    EXPECT_EQ(seen.front(), "10.1.0.1 newest");
    EXPECT_EQ(seen.back(), "send-failed");
    // Drained, the queue takes cameras again.
    q.Push(Camera(n, "10.1.0.2"));
    EXPECT_EQ(q.Size(), 1u);
}

TEST(SinkQueue, RemovingMessagesKeepsMergingRight) {
    CSinkQueue q;
    q.Push(Plain(WM_SEARCH_PRUNE));
    q.Push(Camera(1, "10.0.0.1", "a"));
    q.Push(Camera(2, "10.0.0.2", "b"));
    q.RemoveIf([](const SinkMessage& m) {
        return m.message == WM_SEARCH_PRUNE ||
               (m.pBlock && m.pBlock->params.byMacAddr[5] == 1);
    });
    q.Push(Camera(2, "10.0.0.2", "b2"));  // merges into the moved element
    q.Push(Camera(1, "10.0.0.1", "a2"));  // removed before: queued anew
    EXPECT_EQ(DrainAll(q), (std::vector<std::string>{"10.0.0.2 b2", "10.0.0.1 a2"}));
}

}  // namespace
