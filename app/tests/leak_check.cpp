// The leak check of the desktop program's Qt tests, the same under CTest as
// when a test is run by hand: leaks that libraries we only call keep are named
// in lsan.supp beside this file; any other leak fails the run.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" SORELLA_LSAN_SUPPRESSIONS ":fast_unwind_on_malloc=" SORELLA_LSAN_FAST_UNWIND;
}
