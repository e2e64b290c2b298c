// The wiring between the update manager and the firmware-update wizard: the
// manager's um* signals drive the wizard, the wizard's requests reach the
// manager. One place, so that the program and the tests run the same pair.
#pragma once

class UpdateManagerProperty;
class FirmwareUpdateController;

// GUI thread; both objects must outlive the connections (Qt drops them with either).
void connectUpdateFrontEnd(UpdateManagerProperty* update, FirmwareUpdateController* firmware);
