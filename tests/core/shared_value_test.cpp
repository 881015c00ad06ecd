/*
 * Checks that a shared value can be calculated with, assigned and copied inside a record like the
 * plain type it wraps, and that queued requests wait until their own stage applies them.
 */
#include "base/shared_value.h"
#include "core/stage_requests.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SharedValue, ReadsAndAssignsLikeThePlainValue) {
  TShared<double> v = 1.5;
  v += 2.0;
  v *= 2.0;
  EXPECT_DOUBLE_EQ(v, 7.0);
  // Declared without a value, so ending at -3 after two increments and minus 5 also shows that it
  // starts at zero.
  TShared<int32_t> n;
  ++n;
  n++;
  n -= 5;
  EXPECT_EQ(n, -3);
  struct TRecord {
    TShared<float> A = 2.0f;
  };
  TRecord r, s;
  r.A = 4.0f;
  s = r;  // records holding shared fields stay copyable, so a reset is still `x = T{}`
  EXPECT_FLOAT_EQ(s.A, 4.0f);
}

TEST(StageRequests, RunInPostingOrderOnlyInTheirOwnStage) {
  ResetStageRequests();
  std::vector<int> log;
  PostStageRequest(TStageQueue::B, [&] { log.push_back(1); });
  PostStageRequest(TStageQueue::A, [&] { log.push_back(9); });
  PostStageRequest(TStageQueue::B, [&] { log.push_back(2); });
  EXPECT_EQ(PendingStageRequests(TStageQueue::B), 2);
  ApplyStageRequests(TStageQueue::B);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_EQ(PendingStageRequests(TStageQueue::B), 0);
  // Stage A's request is still queued here, since applying B left it alone; were it kept, 9 would
  // join the log.
  ResetStageRequests();
  ApplyStageRequests(TStageQueue::A);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));  // the reset dropped the stage A request
}

TEST(StageRequests, ARequestPostedWhileTheStageRunsWaitsForTheNextStage) {
  ResetStageRequests();
  int applied = 0;
  PostStageRequest(TStageQueue::B, [&] {
    ++applied;
    // Were this run in the same pass, the first check would see 11 instead of 1.
    PostStageRequest(TStageQueue::B, [&] { applied += 10; });
  });
  ApplyStageRequests(TStageQueue::B);
  EXPECT_EQ(applied, 1);
  ApplyStageRequests(TStageQueue::B);
  EXPECT_EQ(applied, 11);
}
