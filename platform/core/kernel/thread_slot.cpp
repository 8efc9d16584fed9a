#include "platform/core/kernel/thread_slot.h"

#include <array>
#include <cstddef>
#include <mutex>

namespace glider::core {

namespace {

// Plain data: nothing of it is destroyed at exit or unload.
std::mutex gSlotsMutex;
std::array<ThreadSlotBase*, 8> gSlots{};
size_t gSlotCount = 0;

}  // namespace

ThreadSlotBase::ThreadSlotBase(Free free) : free_(free) {
  pthread_key_create(&key_, free_);
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  if (gSlotCount < gSlots.size()) gSlots[gSlotCount++] = this;
}

void ThreadSlotBase::SetValue(void* value) {
  if (!ended_) pthread_setspecific(key_, value);
}

void ThreadSlotBase::ReleaseHere() {
  if (void* value = Value()) {
    pthread_setspecific(key_, nullptr);
    free_(value);
  }
}

void ThreadSlotBase::End() {
  ReleaseHere();
  if (!ended_) pthread_key_delete(key_);
  ended_ = true;
}

void ReleaseThreadSlotsHere() {
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  for (size_t i = 0; i < gSlotCount; ++i) gSlots[i]->ReleaseHere();
}

void EndThreadSlots() {
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  for (size_t i = 0; i < gSlotCount; ++i) gSlots[i]->End();
}

}  // namespace glider::core
