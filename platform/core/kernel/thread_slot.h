// Per-thread objects, freed when their thread ends. A thread_local with a destructor would
// do the same, but the C++ runtime then keeps the library that holds it mapped for as long
// as any thread that used it lives, and a host's thread outlives the client library.
#pragma once

#include <pthread.h>

namespace glider::core {

class ThreadSlotBase {
 public:
  using Free = void (*)(void*);
  explicit ThreadSlotBase(Free free);
  void* Value() const { return ended_ ? nullptr : pthread_getspecific(key_); }
  void SetValue(void* value);
  // Frees the calling thread's object now.
  void ReleaseHere();
  // No thread gets an object from it any more (the library is being unloaded).
  void End();
  bool Ended() const { return ended_; }

 private:
  pthread_key_t key_{};
  Free free_;
  bool ended_ = false;
};

template <class T>
class ThreadSlot : public ThreadSlotBase {
 public:
  ThreadSlot() : ThreadSlotBase([](void* p) { delete static_cast<T*>(p); }) {}
  // The calling thread's object, made on first use; null once the slots have ended.
  T* Get() {
    if (auto* value = static_cast<T*>(Value())) return value;
    if (Ended()) return nullptr;
    auto* value = new T();
    SetValue(value);
    return value;
  }
};

// Frees the calling thread's objects of every slot (the client's run on it has ended).
void ReleaseThreadSlotsHere();
// Frees the calling thread's objects and ends every slot; for the library's unload.
void EndThreadSlots();

}  // namespace glider::core
