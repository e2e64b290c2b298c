#include "app/windows/scene_sync.h"

SceneSyncWatch::SceneSyncWatch(QObject* parent) : QObject(parent) {}

void SceneSyncWatch::setWindow(QQuickWindow* window) {
  if (window == window_) return;
  disconnect(before_);
  disconnect(after_);
  window_ = window;
  followed_ = begun_.load(std::memory_order_acquire);
  if (window) {
    before_ = connect(
        window, &QQuickWindow::beforeSynchronizing, this,
        [this] { begun_.fetch_add(1, std::memory_order_acq_rel); }, Qt::DirectConnection);
    // Queued even when the window synchronizes on this thread: what the
    // synchronization posted is handled before this.
    after_ = connect(
        window, &QQuickWindow::afterSynchronizing, this,
        [this] {
          // One per synchronization, in their order: a later one may have
          // begun already, and its posts are not handled yet.
          ++followed_;
          if (settled()) emit settledChanged();
        },
        Qt::QueuedConnection);
  }
  emit windowChanged();
  emit settledChanged();
}
