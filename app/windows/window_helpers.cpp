/*
 * Gives the QML windows the desktop behaviour they lack by themselves: dragging by the top strip,
 * a tray icon with its notices, a tray pop-up that hides on focus loss, custom cursors and a
 * stored window position. Window events come in through an event filter and Qt signals and leave
 * as signals for the shell to act on. Tray clicks are held back by a timer until single and double
 * can be told apart. What is shown on screen also decides whether live data is requested from the
 * service.
 */
#include "app/windows/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "app/properties/level_properties.h"
#include "app/service/service.h"
#include "app/program/sorella.h"

// ---- DragWindowProperty ---------------------------------------------------------

namespace {
// One set for the whole program, like the window procedure it stands in for:
// the instance that took a window last receives the events of both windows.
DragWindowProperty* g_dragReceiver = nullptr;
// Where in the window the button went down, in window coordinates; valid while g_dragging is true.
QPoint g_dragAnchor;
bool g_dragging = false;
}  // namespace

DragWindowProperty::DragWindowProperty(QObject* parent) : QObject(parent) {
  // Each display change restarts the timer, so a burst of them ends in one redrawWindow, 50 ms
  // after the last. slotTimerAlarm stops the timer to make it fire once.
  timer_.setInterval(50);
  connect(&timer_, &QTimer::timeout, this, &DragWindowProperty::slotTimerAlarm);
}

void DragWindowProperty::slotTimerAlarm() {
  emit redrawWindow();
  timer_.stop();
}

// The strip along the top that moves the window. Its depth differs over the rightmost
// kControlsZoneWidth pixels, where kControlsZoneHeight applies instead.
bool DragWindowProperty::inDragZone(int x, int y, int width) {
  const int limit = x > width - kControlsZoneWidth ? kControlsZoneHeight : kDragZoneHeight;
  return y < limit;
}

void DragWindowProperty::setHwndProcedure(QObject* windowObject) {
  g_dragReceiver = this;
  auto* window = qobject_cast<QWindow*>(windowObject);
  if (!window) return;
  window->installEventFilter(this);
  // A display change: screens come and go, or one changes its geometry.
  auto displayChanged = [window] {
    if (g_dragReceiver && window->isVisible()) g_dragReceiver->timer().start();
  };
  // The window is the context of these connections, so they end with it and the captured pointer
  // is not used after its destruction.
  connect(qApp, &QGuiApplication::screenAdded, window, displayChanged);
  connect(qApp, &QGuiApplication::screenRemoved, window, displayChanged);
  for (QScreen* screen : QGuiApplication::screens())
    connect(screen, &QScreen::geometryChanged, window, displayChanged);
}

void DragWindowProperty::setHwndForeground(QObject* windowObject) {
  auto* window = qobject_cast<QWindow*>(windowObject);
  if (!window || window->isActive()) return;
  window->raise();
  window->requestActivate();
}

// Only Close is consumed. The mouse events return false and go on to the window, so its own
// controls still receive them.
bool DragWindowProperty::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWindow*>(watched);
  DragWindowProperty* receiver = g_dragReceiver ? g_dragReceiver : this;
  if (!window) return false;
  switch (event->type()) {
    case QEvent::Close:
      // The shell decides: it hides the window or quits.
      event->ignore();
      emit receiver->closeWindow();
      return true;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::LeftButton && window->isVisible()) {
        g_dragAnchor = e->pos();
        // Decided at the press alone: a drag begun in the strip goes on when the cursor leaves it,
        // and one begun elsewhere never moves the window.
        g_dragging = inDragZone(e->pos().x(), e->pos().y(), window->width());
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if ((e->buttons() & Qt::LeftButton) && g_dragging) {
        // A Wayland client cannot place its own window, so the compositor is asked to do the move.
        // Elsewhere the grabbed point is kept under the cursor: anchor (30, 10) and cursor (530,
        // 210) put the window at (500, 200).
        if (QGuiApplication::platformName() == QLatin1String("wayland"))
          window->startSystemMove();
        else
          window->setPosition(e->globalPos() - g_dragAnchor);
      }
      return false;
    }
    // Releasing any button ends the drag, and the signal is sent even if the window did not move.
    case QEvent::MouseButtonRelease:
      if (g_dragging) {
        g_dragging = false;
        emit receiver->windowPositionChanged();
      }
      return false;
    default:
      return false;
  }
}

// ---- SystemTrayIconProperty -----------------------------------------------------

namespace {
constexpr char kTrayTitle[] = "KAV Velmorine";
constexpr char kSwUpdateText[] =
    QT_TRANSLATE_NOOP("SystemTrayIconProperty",
                      "A new version of the app is available. Please open the app and navigate to SYSTEM SOFTWARE "
                      "tab to update it.");
// The text is also the key of its translation, so changing even a space leaves it untranslated
// until the translation files follow.
constexpr char kFwUpdateText[] =
    QT_TRANSLATE_NOOP("SystemTrayIconProperty",
                      "A new software for your device is available.  Please open the app and navigate to SYSTEM "
                      "SOFTWARE tab to update it.");
}  // namespace

SystemTrayIconProperty::SystemTrayIconProperty(QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(this)), clock_([] { return std::chrono::steady_clock::now(); }) {
  icon_->setToolTip(QString::fromLatin1(kTrayTitle));
  connect(icon_, &QSystemTrayIcon::activated, this, &SystemTrayIconProperty::iconActivated);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &SystemTrayIconProperty::updateTime);
  menuRunner_ = [](QMenu& menu) { menu.exec(QCursor::pos()); };
  balloonSink_ = [this](const QString& title, const QString& text) {
    icon_->showMessage(title, text, QSystemTrayIcon::Information, 10000);
  };
}

SystemTrayIconProperty::~SystemTrayIconProperty() { timer_.stop(); }

// The latest click wins: a Trigger sets 1, a DoubleClick arriving before the window has passed
// turns it into 2, and only the double signal is sent. Each click restarts the wait; a Context
// request returns early and leaves a waiting click as it is.
void SystemTrayIconProperty::iconActivated(QSystemTrayIcon::ActivationReason reason) {
  iconPosition_ = icon_->geometry();
  switch (reason) {
    case QSystemTrayIcon::DoubleClick: pendingClick_ = 2; break;
    case QSystemTrayIcon::Trigger: pendingClick_ = 1; break;
    case QSystemTrayIcon::Context:
      // The menu runs from the event loop, not inside the icon's own mouse
      // handler: its "Quit" hides the icon, which destroys the icon's window
      // while that handler would still be running under the modal menu.
      if (menuActive_) QMetaObject::invokeMethod(this, &SystemTrayIconProperty::runMenu, Qt::QueuedConnection);
      return;
    default: break;
  }
  timer_.start();
  lastActivation_ = clock_();
}

// The menu lives on the stack, so menuRunner_ has to block until it is closed, as exec does.
void SystemTrayIconProperty::runMenu() {
  QMenu menu;
  QAction* quit = menu.addAction(tr("Quit"));
  connect(quit, &QAction::triggered, this, &SystemTrayIconProperty::signalQuit);
  menuRunner_(menu);
}

// Polled every 100 ms, so a click is reported up to about that much after kDoubleClickWindow has
// passed. With nothing pending, the timer just stops.
void SystemTrayIconProperty::updateTime() {
  // A steady clock: a change of the wall clock cannot hold a click back.
  if (clock_() - lastActivation_ < kDoubleClickWindow) return;
  if (pendingClick_ == 1)
    emit signalIconSingleActivated();
  else if (pendingClick_ == 2)
    emit signalIconDoubleActivated();
  pendingClick_ = 0;
  timer_.stop();
}

void SystemTrayIconProperty::raiseMainWindow(bool) { emit signalIconDoubleActivated(); }

void SystemTrayIconProperty::hide() { icon_->hide(); }

void SystemTrayIconProperty::show() {
  if (icon_->icon().isNull()) icon_->setIcon(QIcon(QStringLiteral(":/res/velmora-app-icon.ico")));
  icon_->show();
  // A software notice that came while the icon was hidden is shown now, once.
  if (swBalloonPending_) {
    swBalloonPending_ = false;
    showBalloon(kSwUpdateText);
  }
}

// Several calls while the icon is hidden leave one notice waiting, not one per call.
void SystemTrayIconProperty::onSwUpdateAvailable() {
  swBalloonPending_ = false;
  if (icon_->isVisible())
    showBalloon(kSwUpdateText);
  else
    swBalloonPending_ = true;
}

void SystemTrayIconProperty::onFwUpdateAvailable() { showBalloon(kFwUpdateText); }

// Translated only when shown, so a notice that had to wait appears in the language in use by then.
void SystemTrayIconProperty::showBalloon(const char* text) {
  balloonSink_(QString::fromLatin1(kTrayTitle), QCoreApplication::translate("SystemTrayIconProperty", text));
}

void SystemTrayIconProperty::setMenuActive(bool isActive) {
  menuActive_ = isActive;
  applyLiveView();
}

void SystemTrayIconProperty::setWindowMinimized(bool minimized) {
  if (minimized == windowMinimized_) return;
  windowMinimized_ = minimized;
  applyLiveView();
}

// Live data is wanted only while the tray menu is inactive and the window is not minimized.
// Without an application object just the flag is recorded, and neither the meter nor the service
// is told.
void SystemTrayIconProperty::applyLiveView() {
  const bool shown = !menuActive_ && !windowMinimized_;
  liveViewShown_ = shown;
  Sorella* app = Sorella::instance();
  if (!app) return;
  // Nothing live on screen: no meter to feed and no head to draw.
  app->callbacks().setHeadTrackingWanted(shown);
  app->micVolumeProperty()->setMeterShown(shown);
  sorella::service().subscribeHeadTrackingData(shown);
}

// ---- SystemTrayViewProperty ----------------------------------------------------

void SystemTrayViewProperty::setHwndProcedure(QObject* windowObject) {
  auto* window = qobject_cast<QWindow*>(windowObject);
  if (!window) return;
  connect(window, &QWindow::activeChanged, this, &SystemTrayViewProperty::onActiveChanged);
  // A window manager may refuse the pop-up the focus (focus-stealing
  // prevention); then it never loses it either, and another window of the
  // program taking the focus is its focus loss.
  popUp_ = window;
  // The member slot makes the unique connection possible: handing over another pop-up does not
  // connect it a second time.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &SystemTrayViewProperty::onFocusWindowChanged,
          Qt::UniqueConnection);
}

// Hides a visible pop-up when another window of the program takes the focus and the pop-up did not
// hold it before. A null focus sends nothing. The previous holder has to be read before lastFocus_
// is overwritten.
void SystemTrayViewProperty::onFocusWindowChanged(QWindow* focus) {
  // A pop-up that had the focus reports its loss itself (activeChanged).
  const bool fromPopUp = lastFocus_ && lastFocus_ == popUp_;
  lastFocus_ = focus;
  if (popUp_ && focus && focus != popUp_ && !fromPopUp && popUp_->isVisible()) emit signalHideTrayView();
}

// activeChanged reports gain and loss alike; only the loss hides the view.
void SystemTrayViewProperty::onActiveChanged() {
  auto* window = qobject_cast<QWindow*>(sender());
  if (window && !window->isActive()) emit signalHideTrayView();
}

// ---- CursorShapeController -----------------------------------------------------

void CursorShapeController::replace(const QCursor& cursor) {
  // Qt keeps override cursors on a stack. Taking the last one off first keeps it from growing with
  // each change; on an empty stack this does nothing.
  QGuiApplication::restoreOverrideCursor();
  QGuiApplication::setOverrideCursor(cursor);
}

void CursorShapeController::setAppDefaultCursor() {
  // Hot spot at the top left corner. The cursors made without coordinates, such as the cross, have
  // theirs at the centre of the picture.
  replace(QCursor(QPixmap(QStringLiteral(":/res/Mouse_Normal.png")), 0, 0));
}
void CursorShapeController::setCrossCursor() { replace(QCursor(QPixmap(QStringLiteral(":/res/Mouse_Cross.png")))); }
void CursorShapeController::setResizeCursor() {
  replace(QCursor(QPixmap(QStringLiteral(":/res/mouse_resize.png"))));
}
void CursorShapeController::setAddCursor() { replace(QCursor(QPixmap(QStringLiteral(":/res/mouse_add.png")), 0, 0)); }
void CursorShapeController::setActiveCursor() {
  replace(QCursor(QPixmap(QStringLiteral(":/res/mouse_active.png")), 0, 0));
}
void CursorShapeController::setPointingHandCursor() { replace(QCursor(Qt::PointingHandCursor)); }

// ---- WindowLayout ----------------------------------------------------------------

void WindowLayout::updateWindowLayout(KW::WindowLayout layout) {
  position_ = QPoint(layout.windowX, layout.windowY);
  type_ = static_cast<uchar>(layout.windowType);
  emit windowLayoutChanged();
}

// An object that is no window is read through its x and y properties, and one lacking them, like
// null, gives (0, 0). A window not yet on screen gives the position set for it, as there is no
// native window to map through.
QPoint WindowLayout::screenPosition(QObject* object) const {
  auto* window = qobject_cast<QWindow*>(object);
  if (!window) return object ? QPoint(object->property("x").toInt(), object->property("y").toInt()) : QPoint();
  if (window->isVisible() && window->handle()) return window->mapToGlobal(QPoint(0, 0));
  return window->position();
}

QRect WindowLayout::availableArea(QObject* object) const {
  auto* window = qobject_cast<QWindow*>(object);
  // A window without a screen falls back to the primary one; with no screen at all the area is
  // empty.
  QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// Only sends the layout to the service. The values held here change, and windowLayoutChanged is
// sent, in updateWindowLayout.
void WindowLayout::setWindowLayout(uchar windowType, QPoint position) {
  KW::WindowLayout layout;
  layout.windowX = position.x();
  layout.windowY = position.y();
  layout.windowType = windowType;
  sorella::service().setWindowLayout(layout);
}
