/*
 * Connects the C++ side to the QML views and prepares the views' windows for shutdown. Types are
 * registered by module, version and name, live objects are then bound to names in the engine's
 * root context, and at the end the windows are hidden and their pending events delivered. The
 * order matters: types and names have to be in place before a view that uses them is loaded, and
 * the scene is closed while the engine still exists.
 */
#include "app/windows/qml_types.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QtQml>

#include "app/windows/scene_sync.h"
#include "app/program/sorella.h"

namespace sorella {

namespace {
// Classes that the views use only for their enumerations. Each is the one
// instance of the program (a second application object, update manager or
// language list would take over process-wide state), so a view may not make one.
const QString kEnumsOnly = QStringLiteral("Used to expose enumerations only");
}  // namespace

// The last text argument is the name views write, and it can differ from the class:
// SpectrumAnalizerCtrl appears as SoundBarView, DeviceModelProperty as DevModel. A view finds a
// type only by importing the module given first, so changing either text breaks the views that use
// it.
void registerQmlTypes() {
  qmlRegisterUncreatableType<Sorella>("Sorella", 1, 0, "TypeName", kEnumsOnly);
  qmlRegisterType<SpectrumAnalizerCtrl>("Sorella", 1, 0, "SoundBarView");
  qmlRegisterType<SceneSyncWatch>("Sorella", 1, 0, "SceneSyncWatch");
  qmlRegisterType<DeviceModelProperty>("Sorella", 1, 0, "DevModel");
  qmlRegisterType<LightingFramesModel>("com.dorlin.velmora.lighting", 1, 0, "LightingFramesModel");
  qmlRegisterType<LightingEffectsModel>("com.dorlin.velmora.lighting", 1, 0, "LightingEffectsModel");
  qmlRegisterType<BluetoothStateProperty>("BluetoothState", 1, 0, "BtProperty");
  qmlRegisterType<AncStateProperty>("AncState", 1, 0, "AncProperty");
  qmlRegisterUncreatableType<UserProfilesModel>("Sorella", 1, 0, "UserProfilesModel", kEnumsOnly);
  qmlRegisterType<UserProfile>("Sorella", 1, 0, "UserProfile");
  qmlRegisterType<Audio3dProperty>("Sorella", 1, 0, "Audio3dProperty");
  qmlRegisterType<EqualizerPreset>("Sorella", 1, 0, "EqualizerPreset");
  // The capitalised type name gives views the enumerations; the live object is reached through the
  // context property updateManagerProperty, set in publishToQml. The calibration, localization,
  // profile and firmware types are paired with an object in the same way.
  qmlRegisterUncreatableType<UpdateManagerProperty>("Sorella", 1, 0, "UpdateManagerProperty", kEnumsOnly);
  qmlRegisterUncreatableType<LocalizationModel>("Sorella", 1, 0, "LocalizationModel", kEnumsOnly);
  qmlRegisterUncreatableType<FirmwareUpdateController>("Sorella", 1, 0, "FirmwareUpdateController", kEnumsOnly);
  qmlRegisterUncreatableType<CalibrationProperty>("Sorella", 1, 0, "CalibrationProperty", kEnumsOnly);
  qmlRegisterUncreatableType<LightingPresetModel>("Sorella", 1, 0, "LightingPresetModel",
                                                  QStringLiteral("Used to expose LightingPresetModel.Zone only"));
}

// The context stores plain pointers and takes no ownership, so the application object has to keep
// what it hands out alive for as long as the engine may read it. The names are looked up as text
// by the views; even an odd spelling such as lightinEffectsProvider has to stay in step with them.
void publishToQml(QQmlEngine& engine, Sorella& a, QApplication* app) {
  QQmlContext* c = engine.rootContext();
  // Goes with the engine: nothing reads it once the engine is gone.
  c->setContextProperty(QStringLiteral("cursorShapeController"), new CursorShapeController(app, &engine));
  qmlRegisterType<ColorPickerModel>("Models.ColorPickerModel", 1, 0, "ColorPickerModel");
  auto profiles = a.userProfilesModel();
  c->setContextProperty(QStringLiteral("SoundVolume"), a.soundVolumeProperty().get());
  c->setContextProperty(QStringLiteral("MicVolume"), a.micVolumeProperty().get());
  c->setContextProperty(QStringLiteral("headTrackingDataProperty"), a.headTrackingDataProperty().get());
  c->setContextProperty(QStringLiteral("lightingProfilesModel"), profiles->lightingPresetModel());
  // The pointer is read once, here: the name stays bound to this object until the property is set
  // again.
  c->setContextProperty(QStringLiteral("currentLightingProfile"), profiles->currentLightingPreset());
  c->setContextProperty(QStringLiteral("lightinEffectsProvider"), profiles->lightingEffectsProvider());
  c->setContextProperty(QStringLiteral("bluetoothStateProperty"), a.bluetoothStateProperty().get());
  c->setContextProperty(QStringLiteral("batteryProperty"), a.batteryProperty().get());
  c->setContextProperty(QStringLiteral("ancStateProperty"), a.ancStateProperty().get());
  c->setContextProperty(QStringLiteral("systemTrayIconProperty"), a.systemTrayIconProperty().get());
  c->setContextProperty(QStringLiteral("deviceModelProperty"), a.deviceModelProperty().get());
  c->setContextProperty(QStringLiteral("systemTrayViewProperty"), a.systemTrayViewProperty().get());
  c->setContextProperty(QStringLiteral("gameChatBalanceProperty"), a.gameChatBalanceProperty().get());
  c->setContextProperty(QStringLiteral("fullWindowProperty"), a.fullWindowProperty().get());
  c->setContextProperty(QStringLiteral("compactWindowProperty"), a.compactWindowProperty().get());
  c->setContextProperty(QStringLiteral("userProfilesModel"), profiles.get());
  c->setContextProperty(QStringLiteral("audio3dProperty"), a.audio3dProperty().get());
  c->setContextProperty(QStringLiteral("equalizerPresetsModel"), profiles->equalizerPresetsModel());
  c->setContextProperty(QStringLiteral("currentEqualizerPreset"), profiles->equalizerPresetsModel()->currentPreset());
  c->setContextProperty(QStringLiteral("updateManagerProperty"), a.updateManagerProperty().get());
  c->setContextProperty(QStringLiteral("localizationModel"), a.localizationModel().get());
  c->setContextProperty(QStringLiteral("adv3dProperty"), a.adv3dProperty().get());
  c->setContextProperty(QStringLiteral("windowLayoutProperty"), a.windowLayoutProperty().get());
  c->setContextProperty(QStringLiteral("firmwareUpdateController"), a.firmwareUpdateController().get());
  c->setContextProperty(QStringLiteral("calibrationProperty"), a.calibrationProperty().get());
  c->setContextProperty(QStringLiteral("spectrumAnalizerProperty"), a.spectrumAnalizerProperty().get());
  c->setContextProperty(QStringLiteral("deviceStatusProperty"), a.deviceStatusProperty().get());
  c->setContextProperty(QStringLiteral("currentApp"), &a);
  c->setContextProperty(QStringLiteral("DEBUG_BUILD"), false);
}

// Must run on the GUI thread, before the engine is destroyed. Hiding comes first, since a window
// still drawing could post new events after the delivery below.
void closeScene(QQmlApplicationEngine& engine) {
  // Hidden, a window's render thread draws no further frame of it.
  for (QWindow* window : QGuiApplication::allWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    // The list holds the windows of the whole program. Those that are no Quick windows, or belong
    // to another engine or to none, are left alone.
    if (quick != nullptr && qmlEngine(quick) == &engine) quick->hide();
  }
  // Delivers at once what is posted to objects of this thread, so their handlers run inside this
  // call and everything they use must still be alive.
  QCoreApplication::sendPostedEvents();
}

}  // namespace sorella
