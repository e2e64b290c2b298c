// A download library that lacks one of the entries the updater binds: the
// updater must refuse it whole and keep nothing of it.
#define KW_EXPORT extern "C" __attribute__((visibility("default")))

KW_EXPORT int handle_buildinfo_to_extend() { return 0; }
KW_EXPORT int sector_gen() { return 0; }
KW_EXPORT int userdata_sector_gen() { return 0; }
KW_EXPORT int dldstart(int, char**) { return 0; }
KW_EXPORT void dldstop() {}
KW_EXPORT int get_burn_progress() { return 0; }
KW_EXPORT int get_exit_code() { return 0; }
KW_EXPORT int pyext_get_mcu_test_progress() { return 0; }
KW_EXPORT int pyext_get_calib_value() { return 0; }
KW_EXPORT int get_notify_from_cext() { return 0; }
KW_EXPORT int verify_lap_is_proper() { return 0; }
KW_EXPORT int set_chiptype_value() { return 0; }
KW_EXPORT int get_chiptype_value() { return 0; }
KW_EXPORT int get_version() { return 0; }
KW_EXPORT int get_BLE_Name() { return 0; }
KW_EXPORT int get_BLE_Addr() { return 0; }
KW_EXPORT int get_BT_Name() { return 0; }
KW_EXPORT int get_BT_Addr() { return 0; }
KW_EXPORT int get_Calib_Value() { return 0; }
