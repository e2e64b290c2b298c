// Libraries stay loaded until the leak check at exit: Mesa's driver is
// unloaded when the display connection closes, and with its globals gone what
// only they pointed at looks leaked, from a library that can no longer be
// named. Linked into the tests on a display, and preloaded into every program
// they start.
extern "C" int dlclose(void*) { return 0; }
