// What the QML views reach of the program: the types of its QML modules and
// the context properties of the engine's root context.
#pragma once

class QApplication;
class QQmlEngine;
class Sorella;

namespace sorella {

// Registrations made before the engine exists.
void registerQmlTypes();
// The registration that follows the engine, then every context property, from
// the application object's store.
void publishToQml(QQmlEngine& engine, Sorella& application, QApplication* app);

}  // namespace sorella
