#pragma once

#include <cstddef>
#include <new>

#include "engine/base/thread_local_until_exit.h"

namespace kestrova::engine {

namespace thread_recycling_detail {

// The blocks of one type freed on this thread and kept, each holding the next.
struct FreeBlocks {
  // At most this many are kept; the rest are freed.
  static constexpr std::size_t capacity = 1024;
  void* head = nullptr;
  std::size_t count = 0;

  FreeBlocks() = default;
  FreeBlocks(const FreeBlocks&) = delete;
  FreeBlocks& operator=(const FreeBlocks&) = delete;
  ~FreeBlocks() {
    while (head != nullptr) {
      void* next = *static_cast<void**>(head);
      ::operator delete(head);
      head = next;
    }
  }
};

// The thread's kept blocks of `T`; null once the thread has freed them on its way out, after
// which blocks come from and go to operator new and delete.
template <typename T>
FreeBlocks* freeBlocksOf() {
  return threadLocalUntilExit<FreeBlocks, T>();
}

}  // namespace thread_recycling_detail

// An allocator for objects of one type that are made and freed often, one at a time, such as
// what std::allocate_shared makes: a freed block is kept on the thread that frees it for the
// next object that thread makes, so that a thread which made and freed as many before allocates
// nothing. Blocks of arrays go to operator new and delete.
template <typename T>
class ThreadRecyclingAllocator {
  static_assert(sizeof(T) >= sizeof(void*) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                "a kept block holds the next one and comes from operator new");

 public:
  using value_type = T;

  ThreadRecyclingAllocator() = default;
  template <typename U>
  ThreadRecyclingAllocator(const ThreadRecyclingAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1) {
      thread_recycling_detail::FreeBlocks* kept = thread_recycling_detail::freeBlocksOf<T>();
      if (kept != nullptr && kept->head != nullptr) {
        void* block = kept->head;
        kept->head = *static_cast<void**>(block);
        --kept->count;
        return static_cast<T*>(block);
      }
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }

  void deallocate(T* object, std::size_t n) noexcept {
    if (n == 1) {
      thread_recycling_detail::FreeBlocks* kept = thread_recycling_detail::freeBlocksOf<T>();
      if (kept != nullptr && kept->count < thread_recycling_detail::FreeBlocks::capacity) {
        kept->head = ::new (static_cast<void*>(object)) void*(kept->head);
        ++kept->count;
        return;
      }
    }
    ::operator delete(object);
  }

  template <typename U>
  bool operator==(const ThreadRecyclingAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kestrova::engine
