// What the QML views reach of the program: the types of its QML modules and
// the context properties of the engine's root context.
#pragma once

class QApplication;
class QQmlApplicationEngine;
class QQmlEngine;
class Sorella;

namespace sorella {

// Registrations made before the engine exists.
void registerQmlTypes();
// The registration that follows the engine, then every context property, from
// the application object's store.
void publishToQml(QQmlEngine& engine, Sorella& application, QApplication* app);
// Readies the scene to go with its engine: its windows hidden, then what
// their render threads handed to the GUI thread delivered while the windows
// still exist. Qt Quick hands a window's signals from its render thread
// (frameSwapped, each frame) to QML through a small object of its own per
// signal, which frees itself only when it finds its window still there.
void closeScene(QQmlApplicationEngine& engine);

}  // namespace sorella
