/*
 * Checks a ring buffer that hands values from one thread to another: first its counting on a
 * single thread, then its ordering with a real producer and consumer. Both tests push consecutive
 * numbers, so a lost, repeated or swapped value shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/sdl/SpscRing.h"

using platform::SpscRing;

TEST(SpscRing, KeepsOrderAcrossWrapAndRefusesWhatDoesNotFit) {
    SpscRing<int> ring(5); // rounded up: 7 usable slots
    ASSERT_EQ(ring.capacity(), 7u);
    int next = 0, expect = 0;
    // Each round pushes 5 and takes 3 and then 2, so it ends empty but 5 places further on. Ten
    // rounds carry 50 values through 7 usable slots and cross the end repeatedly.
    for (int round = 0; round < 10; ++round) {
        std::vector<int> in(5);
        for (int& v : in)
            v = next++;
        ASSERT_EQ(ring.push(in.data(), in.size()), 5u);
        std::vector<int> out(3);
        ASSERT_EQ(ring.pop(out.data(), 3), 3u);
        for (int v : out)
            EXPECT_EQ(v, expect++);
        std::vector<int> rest(8);
        const std::size_t got = ring.pop(rest.data(), rest.size());
        ASSERT_EQ(got, 2u);
        for (std::size_t i = 0; i < got; ++i)
            EXPECT_EQ(rest[i], expect++);
    }
    std::vector<int> many(20, 1);
    // Of 20 offered values the ring takes the 7 that fit and reports that number.
    EXPECT_EQ(ring.push(many.data(), many.size()), 7u);
    EXPECT_EQ(ring.push(many.data(), 1), 0u);
    ring.clear();
    EXPECT_EQ(ring.size(), 0u);
}

TEST(SpscRing, TwoThreadsPassEverySampleInOrder) {
    SpscRing<float> ring(256);
    constexpr int kTotal = 200000;
    std::thread producer([&] {
        int sent = 0;
        float block[37];
        while (sent < kTotal) {
            const int n = std::min(37, kTotal - sent);
            for (int i = 0; i < n; ++i)
                block[i] = static_cast<float>(sent + i);
            int pushed = 0;
            // A push may take only part of the block, so the rest is offered again until the
            // consumer has made room.
            while (pushed < n)
                pushed += static_cast<int>(ring.push(block + pushed, n - pushed));
            sent += n;
        }
    });
    int received = 0;
    bool inOrder = true;
    float block[53];
    while (received < kTotal) {
        const std::size_t got = ring.pop(block, 53);
        for (std::size_t i = 0; i < got; ++i)
            inOrder = inOrder && block[i] == static_cast<float>(received + static_cast<int>(i));
        received += static_cast<int>(got);
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, kTotal);
}
