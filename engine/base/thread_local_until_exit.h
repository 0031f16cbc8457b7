#pragma once

namespace kestrova::engine {

// The calling thread's own `T`, made on first use; null once the thread has destroyed it on its way
// out. Storage handed back from destructors that run after it (other thread-local objects going)
// can then tell, and free itself instead. `Tag` keeps apart the objects of two users of one `T`.
template <typename T, typename Tag = T>
T* threadLocalUntilExit() {
  // Trivially destructible, so that they are read without a check of their construction, and
  // still after the object is gone.
  thread_local T* current = nullptr;
  thread_local bool gone = false;
  if (current != nullptr || gone) return current;
  struct Owner {
    T value;
    ~Owner() {
      current = nullptr;
      gone = true;
    }
  };
  thread_local Owner owner;
  current = &owner.value;
  return current;
}

}  // namespace kestrova::engine
