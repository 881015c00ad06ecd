// The two request queues of the stages: a small lock around a list, taken briefly by the poster
// and once per stage by the stage, which swaps the list out and runs it outside the lock.
#include "core/stage_requests.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct TRequestQueue {
  std::mutex Lock;
  std::vector<std::function<void()>> Pending;
  std::vector<std::function<void()>> Running;  // kept between stages so its storage is reused
};

TRequestQueue Queues[2];

TRequestQueue& QueueOf(TStageQueue Queue) { return Queues[Queue == TStageQueue::A ? 0 : 1]; }

}  // namespace

void PostStageRequest(TStageQueue Queue, std::function<void()> Request) {
  if (!Request) return;
  TRequestQueue& q = QueueOf(Queue);
  std::lock_guard<std::mutex> guard(q.Lock);
  q.Pending.push_back(std::move(Request));
}

void ApplyStageRequests(TStageQueue Queue) {
  TRequestQueue& q = QueueOf(Queue);
  {
    std::lock_guard<std::mutex> guard(q.Lock);
    if (q.Pending.empty()) return;
    std::swap(q.Pending, q.Running);
  }
  for (std::function<void()>& request : q.Running) request();
  q.Running.clear();
}

int PendingStageRequests(TStageQueue Queue) {
  TRequestQueue& q = QueueOf(Queue);
  std::lock_guard<std::mutex> guard(q.Lock);
  return static_cast<int>(q.Pending.size());
}

void ResetStageRequests() {
  for (TRequestQueue& q : Queues) {
    std::lock_guard<std::mutex> guard(q.Lock);
    q.Pending.clear();
    q.Running.clear();
  }
}
