/*
 * Eight threads spin until all have started, then call AgentService::clientRequirement() together;
 * the test checks that each got the same string object, with equal, non-empty text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CLIProtocol/AgentConnection.hpp"

// Concurrent first reads wait for one build and all see the same text.
TEST(ClientRequirement, ConcurrentFirstReadsSeeOneText) {
  constexpr int threads = 8;
  std::atomic<int> ready{0};
  std::vector<const std::string*> seen(threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      ready.fetch_add(1);
      // Busy-waiting on the counter lets all threads go at nearly the same moment, so their first
      // reads overlap.
      while (ready.load() < threads) {
      }
      seen[i] = &morvessa::AgentService::clientRequirement();
    });
  }
  for (auto& worker : workers) worker.join();
  for (const std::string* text : seen) {
    EXPECT_EQ(text, seen[0]);
    EXPECT_EQ(*text, *seen[0]);
  }
  EXPECT_FALSE(seen[0]->empty());
}
