/*
 * Deep-copies a task for the downloader's queue: the copy gets its own post buffer, freed by its
 * destructor, and a failed allocation of either the task or the buffer yields null with nothing
 * left allocated.
 */
#include "net/DownloadTask.h"

#include <cstring>
#include <new>

DownloadTask* CopyDownloadTask(const DownloadTask& task) {
  DownloadTask* copy = new (std::nothrow) DownloadTask;
  if (copy == nullptr) return nullptr;
  copy->url = task.url;
  copy->destPath = task.destPath;
  // A body pointer with zero length copies as no body, so the copy is sent as GET.
  if (task.postData != nullptr && task.postLength > 0) {
    copy->postData = new (std::nothrow) BYTE[task.postLength];
    if (copy->postData == nullptr) {
      delete copy;
      return nullptr;
    }
    std::memcpy(copy->postData, task.postData, task.postLength);
    copy->postLength = task.postLength;
  }
  copy->retries = task.retries;
  copy->callback = task.callback;
  copy->userData = task.userData;
  copy->taskId = task.taskId;
  copy->lengthOptional = task.lengthOptional;
  copy->nameFromUrl = task.nameFromUrl;
  copy->uniqueName = task.uniqueName;
  copy->deleteOnFailure = task.deleteOnFailure;
  copy->maxLength = task.maxLength;
  copy->deadlineMs = task.deadlineMs;
  return copy;
}
