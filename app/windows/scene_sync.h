// Tells the GUI thread when a window's scene-graph synchronizations have all
// been followed through on it.
//
// A Qt 3D scene sets up its renderer while the window synchronizes (render
// thread, GUI thread blocked) and posts part of that set-up to the GUI thread.
// A scene destroyed before the GUI thread has handled that post leaves Qt 3D
// to run it against a renderer already shut down, which crashes the program.
// `settled` is false from the start of a synchronization until the GUI thread
// has handled the window's afterSynchronizing, which is posted behind it; a
// scene is dropped only while it is true.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <atomic>
#include <cstdint>

class SceneSyncWatch : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(bool settled READ settled NOTIFY settledChanged)

 public:
  explicit SceneSyncWatch(QObject* parent = nullptr);

  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  bool settled() const { return begun_.load(std::memory_order_acquire) == followed_; }

 signals:
  void windowChanged();
  void settledChanged();

 private:
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection before_, after_;
  // Counted on the render thread as each synchronization starts.
  std::atomic<uint64_t> begun_{0};
  // How many of them the GUI thread has seen end (their afterSynchronizing).
  uint64_t followed_ = 0;
};
