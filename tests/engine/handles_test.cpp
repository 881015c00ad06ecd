// The handle table: a freed handle is given again, every change is counted (the kept near layer
// tells by the count that a handle may name something else now), and a cleared table starts over.
#include "engine/handles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(HandleTable, FreedHandlesComeBackAndEveryChangeIsCounted) {
  THandleTable<int> table;
  EXPECT_EQ(table.Changes(), 0u);
  const uint32_t a = table.Add(std::make_unique<int>(1)), b = table.Add(std::make_unique<int>(2));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  const uint64_t before = table.Changes();
  table.Remove(a);
  EXPECT_EQ(table.Get(a), nullptr);
  EXPECT_GT(table.Changes(), before);
  const uint64_t removed = table.Changes();
  table.Remove(a);  // twice, or a handle never given: nothing changes
  table.Remove(99);
  EXPECT_EQ(table.Changes(), removed);
  EXPECT_EQ(table.Add(std::make_unique<int>(3)), a);
  EXPECT_EQ(*table.Get(a), 3);
  EXPECT_GT(table.Changes(), removed);
}

TEST(HandleTable, ClearedTableForgetsItsFreedHandles) {
  THandleTable<int> table;
  for (int i = 0; i < 5; ++i) table.Add(std::make_unique<int>(i));
  table.Remove(4);
  table.Remove(2);
  const uint64_t before = table.Changes();
  table.Clear();
  EXPECT_GT(table.Changes(), before);
  EXPECT_EQ(table.Get(1), nullptr);
  // A handle freed before the clear is not given again into the emptied table.
  EXPECT_EQ(table.Add(std::make_unique<int>(7)), 1u);
  EXPECT_EQ(table.Add(std::make_unique<int>(8)), 2u);
  EXPECT_EQ(*table.Get(2), 8);
}

}  // namespace
