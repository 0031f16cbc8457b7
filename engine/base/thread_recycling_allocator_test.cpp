/*
 * Checks which block the allocator hands out after others were freed, by comparing addresses. The
 * cases cover the order of reuse, the separation of types and threads, and reuse through
 * std::allocate_shared. Each relies on the kept list of its type being empty at the start.
 */
#include "engine/base/thread_recycling_allocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace kestrova::engine {
namespace {

// Each test uses its own types so that no test sees another's kept blocks.
template <int Tag, int Size>
struct Block {
  char bytes[Size];
};

TEST(ThreadRecyclingAllocatorTest, GivesBackTheBlocksItKeptLastFirst) {
  ThreadRecyclingAllocator<Block<1, 32>> allocator;
  Block<1, 32>* first = allocator.allocate(1);
  Block<1, 32>* second = allocator.allocate(1);
  allocator.deallocate(first, 1);
  allocator.deallocate(second, 1);
  EXPECT_EQ(allocator.allocate(1), second);
  EXPECT_EQ(allocator.allocate(1), first);
  // Both kept blocks are out again, so this one comes from operator new and cannot share an
  // address with either.
  Block<1, 32>* fresh = allocator.allocate(1);
  EXPECT_NE(fresh, first);
  EXPECT_NE(fresh, second);
  for (Block<1, 32>* block : {first, second, fresh}) allocator.deallocate(block, 1);
}

TEST(ThreadRecyclingAllocatorTest, KeepsTheBlocksOfATypeForThatTypeOnly) {
  // A larger type given a smaller type's block would write past it.
  ThreadRecyclingAllocator<Block<2, 16>> small;
  ThreadRecyclingAllocator<Block<2, 64>> large;
  Block<2, 16>* kept = small.allocate(1);
  small.deallocate(kept, 1);
  // The small block is still kept, not returned to operator new, so a matching address could only
  // come from a list shared between types.
  Block<2, 64>* other = large.allocate(1);
  EXPECT_NE(static_cast<void*>(other), static_cast<void*>(kept));
  large.deallocate(other, 1);
  EXPECT_EQ(small.allocate(1), kept);
  small.deallocate(kept, 1);
}

TEST(ThreadRecyclingAllocatorTest, KeepsABlockOnTheThreadThatFreesIt) {
  ThreadRecyclingAllocator<Block<3, 24>> allocator;
  Block<3, 24>* block = allocator.allocate(1);
  Block<3, 24>* madeAgainThere = nullptr;
  std::thread([&] {
    allocator.deallocate(block, 1);
    madeAgainThere = allocator.allocate(1);
    allocator.deallocate(madeAgainThere, 1);
  }).join();
  // Only the address is compared here: the other thread freed its kept blocks when it exited.
  EXPECT_EQ(madeAgainThere, block);
}

TEST(ThreadRecyclingAllocatorTest, SharedObjectsAreMadeInTheBlocksOfThoseFreedBefore) {
  using Shared = Block<4, 40>;
  const ThreadRecyclingAllocator<Shared> allocator;
  // allocate_shared rebinds the allocator to its own type, which holds the object beside its
  // counts, so the kept list belongs to that type and not to `Shared`.
  auto first = std::allocate_shared<Shared>(allocator);
  const void* where = first.get();
  first.reset();
  EXPECT_EQ(std::allocate_shared<Shared>(allocator).get(), where);
}

}  // namespace
}  // namespace kestrova::engine
