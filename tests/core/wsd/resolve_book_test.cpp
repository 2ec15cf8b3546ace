// The finder's bookkeeping of Resolves: when one is due, which answers it takes, what it
// remembers. No sockets: messages are built as the parser leaves them.
#include <gtest/gtest.h>

#include <string>

#include "wsd/wsd_resolve.h"

using namespace zv::wsd;

namespace {

uint32_t Ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint32_t n = 0;
    auto* p = reinterpret_cast<uint8_t*>(&n);
    p[0] = a, p[1] = b, p[2] = c, p[3] = d;
    return n;
}

const uint32_t kPc = Ip(10, 0, 0, 141);

WsdEndpoint Bare(const std::string& address) {
    WsdEndpoint ep;
    ep.strAddress = address;
    return ep;
}

WsdMessage Answer(const std::string& relatesTo, const std::string& address,
                  const std::string& ip = "10.0.0.141", uint16_t port = 5357) {
    WsdMessage m;
    m.nKind = MessageKind::kResolveMatches;
    m.strRelatesTo = relatesTo;
    WsdEndpoint ep = Bare(address);
    if (!ip.empty()) {
        ep.strIP = ip;
        ep.nPort = port;
        ep.strXAddr = "http://" + ip + ":" + std::to_string(port) + "/x";
    }
    m.vecEndpoints.push_back(ep);
    return m;
}

}  // namespace

TEST(WsdResolveBook, ResolvesOncePerRoundAndShowsTheSenderMeanwhile) {
    CResolveBook book;
    book.NewRound();
    WsdEndpoint ep = Bare("urn:uuid:pc");
    const std::string id = book.Fill(ep, kPc);
    EXPECT_EQ(id.substr(0, 9), "urn:uuid:");
    EXPECT_EQ(ep.strIP, "10.0.0.141");
    EXPECT_EQ(ep.nPort, 0);
    EXPECT_EQ(ep.strXAddr, "");
    // The Hello or the next Probe type's match in the same round: shown, not asked again.
    WsdEndpoint again = Bare("urn:uuid:pc");
    EXPECT_EQ(book.Fill(again, kPc), "");
    EXPECT_EQ(again.strIP, "10.0.0.141");
    book.NewRound();
    const std::string next = book.Fill(again, kPc);
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, id);
    EXPECT_EQ(book.Outstanding(), 2u);
}

TEST(WsdResolveBook, TakesOnlyTheAnswerToAnOutstandingResolveForTheEndpointAsked) {
    struct Case {
        const char* label;
        bool bOurId;
        std::string address, ip;
        bool bAccepted;
    };
    const Case cases[] = {
        {"the answer", true, "urn:uuid:pc", "10.0.0.141", true},
        {"never asked", false, "urn:uuid:pc", "10.0.0.141", false},
        {"another endpoint", true, "urn:uuid:other", "10.0.0.141", false},
        {"still no address", true, "urn:uuid:pc", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CResolveBook book;
        book.NewRound();
        WsdEndpoint ep = Bare("urn:uuid:pc");
        const std::string id = book.Fill(ep, kPc);
        WsdMessage m = Answer(c.bOurId ? id : NewMessageId(), c.address, c.ip);
        EXPECT_EQ(book.Accept(m), c.bAccepted);
        // Answered or not, a Resolve takes one answer only.
        WsdMessage replay = Answer(id, "urn:uuid:pc");
        EXPECT_EQ(book.Accept(replay), !c.bOurId);
    }
    // A match of another kind naming our Resolve is no answer to it.
    CResolveBook book;
    book.NewRound();
    WsdEndpoint ep = Bare("urn:uuid:pc");
    WsdMessage m = Answer(book.Fill(ep, kPc), "urn:uuid:pc");
    m.nKind = MessageKind::kProbeMatches;
    EXPECT_FALSE(book.Accept(m));
}

TEST(WsdResolveBook, AnswerKeepsItsEndpointAloneAndIsRemembered) {
    CResolveBook book;
    book.NewRound();
    WsdEndpoint ep = Bare("urn:uuid:pc");
    WsdMessage m = Answer(book.Fill(ep, kPc), "urn:uuid:pc", "10.0.0.141", 5357);
    m.vecEndpoints.insert(m.vecEndpoints.begin(), Bare("urn:uuid:stowaway"));
    ASSERT_TRUE(book.Accept(m));
    ASSERT_EQ(m.vecEndpoints.size(), 1u);
    EXPECT_EQ(m.vecEndpoints[0].strAddress, "urn:uuid:pc");

    // Next round, from the same address: the known address at once, no Resolve.
    book.NewRound();
    WsdEndpoint later = Bare("urn:uuid:pc");
    EXPECT_EQ(book.Fill(later, kPc), "");
    EXPECT_EQ(later.strIP, "10.0.0.141");
    EXPECT_EQ(later.nPort, 5357);
    EXPECT_EQ(later.strXAddr, "http://10.0.0.141:5357/x");
    // From elsewhere: it may have moved, so it is asked again and shown where it is.
    WsdEndpoint moved = Bare("urn:uuid:pc");
    EXPECT_FALSE(book.Fill(moved, Ip(10, 0, 0, 142)).empty());
    EXPECT_EQ(moved.strIP, "10.0.0.142");
    EXPECT_EQ(moved.nPort, 0);
    // After a Bye nothing is known of it.
    book.NewRound();
    book.Forget("urn:uuid:pc");
    WsdEndpoint back = Bare("urn:uuid:pc");
    EXPECT_FALSE(book.Fill(back, kPc).empty());
    EXPECT_EQ(back.nPort, 0);
}

TEST(WsdResolveBook, BoundsWhatIsOutstandingAndGivesUpOldResolves) {
    CResolveBook book;
    book.NewRound();
    std::string first;
    for (size_t i = 0; i < CResolveBook::kMaxOutstanding; ++i) {
        WsdEndpoint ep = Bare("urn:uuid:" + std::to_string(i));
        const std::string id = book.Fill(ep, kPc);
        ASSERT_FALSE(id.empty()) << i;
        if (i == 0) first = id;
    }
    WsdEndpoint over = Bare("urn:uuid:over");
    EXPECT_EQ(book.Fill(over, kPc), "");
    EXPECT_EQ(over.strIP, "10.0.0.141");  // shown all the same
    EXPECT_EQ(book.Outstanding(), CResolveBook::kMaxOutstanding);

    // An answer may come in the next round still; two rounds on, the Resolve is given up.
    book.NewRound();
    EXPECT_EQ(book.Outstanding(), CResolveBook::kMaxOutstanding);
    book.NewRound();
    EXPECT_EQ(book.Outstanding(), 0u);
    WsdMessage late = Answer(first, "urn:uuid:0");
    EXPECT_FALSE(book.Accept(late));

    // What is remembered is bounded too: the oldest goes first.
    CResolveBook known;
    for (size_t i = 0; i <= CResolveBook::kMaxKnown; ++i) {
        known.NewRound();
        WsdEndpoint ep = Bare("urn:uuid:k" + std::to_string(i));
        WsdMessage m = Answer(known.Fill(ep, kPc), ep.strAddress);
        ASSERT_TRUE(known.Accept(m)) << i;
    }
    known.NewRound();
    WsdEndpoint oldest = Bare("urn:uuid:k0"), kept = Bare("urn:uuid:k1");
    EXPECT_FALSE(known.Fill(oldest, kPc).empty());
    EXPECT_EQ(known.Fill(kept, kPc), "");
    EXPECT_EQ(kept.nPort, 5357);
}
