// What the frameless Qt Quick windows need besides Qt Quick: dragging by the
// header, a system close that goes through the shell, a redraw after a display
// change, foreground activation, hiding the tray pop-up when it loses focus,
// the tray icon with its menu, click de-duplication and update balloons, the
// application's cursors, and the window layout stored in the service.
//
// Window messages become an event filter on the QWindow. All of it runs on the
// GUI thread, except SystemTrayIconProperty::raiseMainWindow (activation thread).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>
#include <functional>

#include "app/service/meta_types.h"

class QApplication;
class QMenu;
class QWindow;

class DragWindowProperty : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDragZoneHeight = 80;
  static constexpr int kControlsZoneWidth = 220;
  static constexpr int kControlsZoneHeight = 25;

  explicit DragWindowProperty(QObject* parent = nullptr);
  QTimer& timer() { return timer_; }

  Q_INVOKABLE void setHwndProcedure(QObject* windowObject);
  Q_INVOKABLE void setHwndForeground(QObject* windowObject);

  // Whether a press at (x, y) of a window `width` wide starts a drag.
  static bool inDragZone(int x, int y, int width);

 signals:
  void windowPositionChanged();
  void closeWindow();
  void redrawWindow();

 private slots:
  void slotTimerAlarm();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer timer_;
};

class SystemTrayIconProperty : public QObject {
  Q_OBJECT
  Q_PROPERTY(QRect iconPosition READ iconPosition CONSTANT)

 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kDoubleClickWindow{300};

  explicit SystemTrayIconProperty(QObject* parent = nullptr);
  ~SystemTrayIconProperty() override;

  QRect iconPosition() const { return iconPosition_; }
  bool menuActive() const { return menuActive_; }
  bool clickPending() const { return timer_.isActive(); }
  QSystemTrayIcon& icon() { return *icon_; }

  // Called on the activation thread: the QML shell hears a double click.
  void raiseMainWindow(bool fromTray);

  // Seams for tests: the clock of the click timing, how the menu is run, and
  // where balloons go (the tray icon by default).
  void setClock(Clock clock) { clock_ = std::move(clock); }
  void setMenuRunner(std::function<void(QMenu&)> runner) { menuRunner_ = std::move(runner); }
  void setBalloonSink(std::function<void(const QString& title, const QString& text)> sink) {
    balloonSink_ = std::move(sink);
  }

  Q_INVOKABLE void setMenuActive(bool isActive);
  // The open main window was minimized (true) or brought back (false). A
  // minimized window shows nothing live, so the meter and the head-tracking
  // samples stop as they do in the tray; the tray menu stays off meanwhile.
  Q_INVOKABLE void setWindowMinimized(bool minimized);
  // Whether a window shows live levels and the head: not the tray alone, not
  // a minimized window.
  bool liveViewShown() const { return liveViewShown_; }

 signals:
  void signalIconSingleActivated();
  void signalIconDoubleActivated();
  void signalQuit();

 public slots:
  void iconActivated(QSystemTrayIcon::ActivationReason reason);
  void hide();
  void show();
  void updateTime();
  void onSwUpdateAvailable();
  void onFwUpdateAvailable();

 private:
  void showBalloon(const char* text);
  void applyLiveView();
  void runMenu();

  QSystemTrayIcon* icon_;
  QRect iconPosition_;
  std::chrono::steady_clock::time_point lastActivation_{};
  int pendingClick_ = 0;
  QTimer timer_;
  bool menuActive_ = true;
  bool windowMinimized_ = false;
  bool liveViewShown_ = false;
  bool swBalloonPending_ = false;
  Clock clock_;
  std::function<void(QMenu&)> menuRunner_;
  std::function<void(const QString&, const QString&)> balloonSink_;
};

class SystemTrayViewProperty : public QObject {
  Q_OBJECT

 public:
  explicit SystemTrayViewProperty(QObject* parent = nullptr) : QObject(parent) {}
  Q_INVOKABLE void setHwndProcedure(QObject* windowObject);

 signals:
  void signalHideTrayView();

 private slots:
  void onActiveChanged();
  void onFocusWindowChanged(QWindow* focus);

 private:
  QPointer<QWindow> popUp_;
  QPointer<QWindow> lastFocus_;
};

class CursorShapeController : public QObject {
  Q_OBJECT

 public:
  explicit CursorShapeController(QApplication* app, QObject* parent = nullptr)
      : QObject(parent), app_(app) {}

 public slots:
  void setAppDefaultCursor();
  void setCrossCursor();
  void setResizeCursor();
  void setAddCursor();
  void setActiveCursor();
  void setPointingHandCursor();

 private:
  void replace(const QCursor& cursor);
  QApplication* app_;
};

class WindowLayout : public QObject {
  Q_OBJECT
  Q_PROPERTY(QPoint windowPosition READ windowPosition NOTIFY windowPositionChanged)
  Q_PROPERTY(uchar windowType READ windowType NOTIFY windowTypeChanged)

 public:
  explicit WindowLayout(QObject* parent = nullptr) : QObject(parent) {}
  QPoint windowPosition() const { return position_; }
  uchar windowType() const { return type_; }
  Q_INVOKABLE void setWindowLayout(uchar windowType, QPoint position);
  // Where `window` is on the screen now: for a shown window the display's own
  // answer (a window manager may have moved it, and Qt's copy of a window
  // that was hidden can be stale), else its last known place (the "x" and
  // "y" of anything that is no window).
  Q_INVOKABLE QPoint screenPosition(QObject* window) const;
  // The part of the window's screen that windows may use (without panels);
  // the primary screen's for anything that is no window.
  Q_INVOKABLE QRect availableArea(QObject* window) const;

 signals:
  void windowPositionChanged();
  void windowTypeChanged();
  void windowLayoutChanged();

 public slots:
  void updateWindowLayout(KW::WindowLayout layout);

 private:
  QPoint position_;
  uchar type_ = 0;
};
